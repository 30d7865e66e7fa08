// KeyboardFocus: the control of a window that the keyboard works on, one
// per paint manager (which it reaches as the controls' host). Tab and
// Shift+Tab walk the focus order (focus_order.h); Enter presses the
// focused button, Space presses it on release (an option toggles), both
// with the very "click" a mouse click gives. An edit control
// takes the focus as its real edit window, which hands Tab back to the
// window. The focus is drawn as a thin rounded outline, from the first key
// press on, as Windows shows focus only to keyboard users.
#pragma once

#include <windows.h>

namespace uikit {

class CControlUI;
class ControlHost;

class KeyboardFocus {
public:
    explicit KeyboardFocus(ControlHost& host) : host_(host) {}
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    CControlUI* Get() const { return focused_; }
    // Moves the focus to `control` (nullptr: to no control). An edit's own
    // window takes the keyboard; for any other control the host window does.
    void Set(CControlUI* control);
    // The page has become visible: the focus goes to its default control,
    // or its first in the focus order, or to no control.
    void EnterPage(CControlUI& page);

    // Key messages of the host window, and Tab and Esc as its edit windows
    // hand them on; true when the key was used.
    bool OnKeyDown(WPARAM key, LPARAM flags);
    bool OnKeyUp(WPARAM key);
    // Any key press, Alt included, shows where the focus is.
    void ShowMark();
    bool IsMarkShown() const { return markShown_; }
    // The host window got the keyboard back: a focused edit takes it on.
    void OnHostFocus();
    // The user clicked into an edit window, or pressed the mouse on a control.
    void OnEditFocus(CControlUI* edit);
    void OnMousePress(CControlUI* target);
    void Forget(CControlUI* control);

    // The outline's colour (AARRGGBB); the layout's "focuscolor".
    void SetMarkColor(DWORD argb) { markColor_ = argb; }
    DWORD GetMarkColor() const { return markColor_; }
    // Draws the outline around the focused control, after the tree.
    void PaintMark(HDC dc) const;

private:
    void InvalidateMark() const;
    void ReleaseSpace();

    ControlHost& host_;
    CControlUI* focused_ = nullptr;
    CControlUI* spaceHeld_ = nullptr;  // the button the space bar went down on
    bool markShown_ = false;
    DWORD markColor_ = 0xFF2F7FD8;
};

}  // namespace uikit
