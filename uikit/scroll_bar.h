// CScrollBarUI: a vertical scroll bar drawn from the skin (up and down
// buttons, track, thumb, each with normal, hot and pushed images; the
// attribute names of the layout's <Default name="VScrollBar">). It scrolls
// whatever its owner connects to it, in lines.
#pragma once

#include <functional>

#include "uikit/control.h"

namespace uikit {

class CScrollBarUI : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"ScrollBarUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    // Lines the content has beyond one page (0: nothing to scroll), the first
    // line shown, and the lines of one page.
    void SetScrollState(int range, int position, int page);
    int GetScrollRange() const { return range_; }
    int GetScrollPos() const { return position_; }
    // Told the first line the user asked for.
    void SetOnScroll(std::function<void(int firstLine)> onScroll) { onScroll_ = std::move(onScroll); }

    static constexpr int kWidth = 16;

    bool WantsMouse() const override { return IsEnabled(); }
    void DoMouseEvent(const MouseEvent& event) override;
    void CollectImages(std::vector<std::wstring>& files) const override;

    enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };
    Part PartAt(POINT point) const;
    RECT ThumbRect() const;

protected:
    void PaintStatusImage(HDC dc) override;

private:
    RECT UpButtonRect() const;
    RECT DownButtonRect() const;
    void ScrollTo(int position);
    void DrawPart(HDC dc, const RECT& where, Part part, const ImageSpec& normal, const ImageSpec& hot,
                  const ImageSpec& pushed);

    ImageSpec upNormal_, upHot_, upPushed_;
    ImageSpec downNormal_, downHot_, downPushed_;
    ImageSpec thumbNormal_, thumbHot_, thumbPushed_;
    ImageSpec track_;
    int range_ = 0;
    int position_ = 0;
    int page_ = 1;
    Part hotPart_ = Part::None;
    Part pressedPart_ = Part::None;
    int dragOffset_ = 0;  // cursor distance from the thumb's top while dragging
    std::function<void(int)> onScroll_;
};

}  // namespace uikit
