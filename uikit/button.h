// Clickable controls. A click is a press and a release of the left button
// on the same enabled, shown control; it notifies "click". An option keeps
// a selected state: without a group it toggles like a check box, within a
// group it is one of a set of radio choices. Each change notifies
// "selectchanged".
#pragma once

#include "uikit/label.h"

namespace uikit {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const wchar_t* GetClass() const override { return L"ButtonUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    bool WantsMouse() const override { return IsEnabled(); }
    void DoMouseEvent(const MouseEvent& event) override;
    void Activate() override;
    void SetEnabled(bool enabled) override;

    void CollectImages(std::vector<std::wstring>& files) const override;
    bool IsHot() const { return hot_; }
    // Pressed and the mouse still over it, or held down by the space bar:
    // drawn pushed.
    bool IsPushed() const { return (captured_ && pressedInside_) || keyPressed_; }
    // The space bar went down (true) or up (false) on the focused button.
    void SetKeyPressed(bool pressed);

protected:
    void PaintStatusImage(HDC dc) override;
    DWORD CurrentTextColor() const override;
    // Draws the first of the given images that loads; false if none does.
    bool DrawFirstImage(HDC dc, std::initializer_list<const ImageSpec*> images);

    ImageSpec normalImage_;
    ImageSpec hotImage_;
    ImageSpec pushedImage_;
    ImageSpec disabledImage_;
    DWORD hotTextColor_ = 0;
    DWORD pushedTextColor_ = 0;

private:
    // Repaints and tells a screen reader when the pushed look changed.
    void PushedChanged(bool wasPushed);

    bool hot_ = false;
    bool captured_ = false;
    bool pressedInside_ = false;
    bool keyPressed_ = false;
};

class COptionUI : public CButtonUI {
public:
    const wchar_t* GetClass() const override { return L"OptionUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void Activate() override;

    bool IsSelected() const { return selected_; }
    // Notifies "selectchanged" when the state changes (and, within a group,
    // clears the group's other options).
    void Selected(bool selected);
    const std::wstring& GetGroup() const { return group_; }

protected:
    void PaintStatusImage(HDC dc) override;
    DWORD CurrentTextColor() const override;

private:
    bool selected_ = false;
    std::wstring group_;
    ImageSpec selectedImage_;
    ImageSpec selectedHotImage_;
    DWORD selectedTextColor_ = 0;
};

}  // namespace uikit
