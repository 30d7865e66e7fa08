// CControlUI: a node of a window's control tree. It has a name, a place
// computed by its parent's layout, a look (background colour and image,
// border) and the texts the program reads and sets. Controls are owned by
// their parent container; the root by the paint manager. A control knows
// its window only as a ControlHost.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/dpi_scale.h"
#include "uikit/image_spec.h"

namespace uikit {

class CContainerUI;
class ControlHost;

// Mouse input as the window hands it to one control.
enum class MouseEventType { Enter, Leave, ButtonDown, Move, ButtonUp };
struct MouseEvent {
    MouseEventType type;
    POINT point;  // client coordinates
};

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // The kind of control, e.g. "ButtonUI"; the window's hit test relies on it.
    virtual const wchar_t* GetClass() const { return L"ControlUI"; }

    const std::wstring& GetName() const { return name_; }
    void SetName(std::wstring_view name) { name_ = name; }
    virtual std::wstring GetText() const { return text_; }
    virtual void SetText(std::wstring_view text);
    const std::wstring& GetToolTip() const { return tooltip_; }
    void SetToolTip(std::wstring_view text) { tooltip_ = text; }
    const std::wstring& GetUserData() const { return userData_; }
    void SetUserData(std::wstring_view text) { userData_ = text; }
    // What a screen reader calls the control when neither text nor tooltip
    // names it (a button whose label is drawn in its image).
    const std::wstring& GetAccessibleName() const { return accessibleName_; }

    // Whether the control is a stop of the keyboard's focus order (buttons,
    // options and edits are by default; a layout can say otherwise with "tabstop").
    bool IsTabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // A hidden control takes no space: its parent lays out the others again.
    bool IsVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Visible itself and every ancestor visible too.
    bool IsShown() const;
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Place in client coordinates (device pixels), as the last layout left
    // it: what is painted, hit-tested and reported to screen readers.
    const RECT& GetPos() const { return pos_; }
    // The same place in layout units, before the window's scale.
    const RECT& GetLayoutPos() const { return layoutPos_; }
    // Places the control; `layoutPos` is in layout units (client
    // coordinates at 100 %), the device place follows from the scale.
    virtual void SetPos(const RECT& layoutPos);
    // The window's scale (100 % while the control belongs to no window).
    const DpiScale& Scale() const;
    // The window's scale changed: what the control made at the old one
    // (fonts of a native window) is made again.
    virtual void OnScaleChanged() {}

    // Layout wishes, in layout units: 0 width or height means "share the
    // remaining space".
    int GetFixedWidth() const { return fixedSize_.cx; }
    int GetFixedHeight() const { return fixedSize_.cy; }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    int GetMinWidth() const { return minSize_.cx; }
    int GetMinHeight() const { return minSize_.cy; }
    int GetMaxWidth() const { return maxSize_.cx; }
    int GetMaxHeight() const { return maxSize_.cy; }
    const RECT& GetPadding() const { return padding_; }
    void SetPadding(const RECT& padding);
    // A floating control ignores its siblings: it sits at "pos" (l,t,r,b
    // relative to its parent's top-left corner).
    bool IsFloat() const { return float_; }
    POINT GetFloatOffset() const { return floatOffset_; }

    // Applies one layout attribute; unknown names are ignored.
    virtual void SetAttribute(std::wstring_view name, std::wstring_view value);
    // Applies `name="value" name2="value2"` text, as <Default> elements give it.
    void ApplyAttributeList(std::wstring_view list);

    ControlHost* GetManager() const { return manager_; }
    CControlUI* GetParent() const { return parent_; }
    // Called when the control joins a window's tree (and again for its
    // children). Controls with a native window create it here.
    virtual void SetManager(ControlHost* manager, CControlUI* parent);

    // Asks for a repaint of the control's rectangle only.
    void Invalidate();
    // Asks the window to lay out the tree again before its next paint.
    void NeedParentUpdate();

    // Paints the control (and its children) into `dc`, limited to `paint`.
    virtual void DoPaint(HDC dc, const RECT& paint);
    virtual void DoMouseEvent(const MouseEvent& event) {}
    // Buttons and options take the mouse on press; others let it pass.
    virtual bool WantsMouse() const { return false; }
    // A completed click.
    virtual void Activate() {}

    // The deepest shown control at a point (children before their parent,
    // later siblings first, as they are painted on top).
    virtual CControlUI* FindControlAt(POINT point);
    // This control and its descendants, depth first.
    virtual void ForEachControl(const std::function<void(CControlUI&)>& visit);

    // After a layout pass: native child windows follow place and visibility.
    virtual void SyncNativeWindow(bool shown) {}

    // The image files the control's next paint draws (its shown children's
    // too), so that they can be decoded ahead.
    virtual void CollectImages(std::vector<std::wstring>& files) const;

protected:
    virtual void PaintBackground(HDC dc);
    virtual void PaintStatusImage(HDC dc) {}
    virtual void PaintText(HDC dc) {}
    virtual void PaintBorder(HDC dc);
    // Draws an image attribute into the control's rectangle.
    bool DrawImage(HDC dc, const ImageSpec& image);

    std::wstring text_;
    RECT pos_ = {};
    RECT layoutPos_ = {};

private:
    std::wstring name_;
    std::wstring tooltip_;
    std::wstring userData_;
    std::wstring accessibleName_;
    bool tabStop_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool float_ = false;
    POINT floatOffset_ = {};
    SIZE fixedSize_ = {};
    SIZE minSize_ = {};
    SIZE maxSize_ = {};
    RECT padding_ = {};
    DWORD bkColor_ = 0;
    ImageSpec bkImage_;
    int borderSize_ = 0;
    DWORD borderColor_ = 0;
    ControlHost* manager_ = nullptr;
    CControlUI* parent_ = nullptr;
};

}  // namespace uikit
