// ControlHost: what a control may ask of the window it lives in. The paint
// manager implements it; controls, the keyboard focus and the screen-reader
// objects know their window only through it, so the manager depends on the
// controls and never the other way round.
//
// Everything here runs on the window's thread.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace uikit {

class CControlUI;
class CRichEditUI;
class DpiScale;
class ImageCache;

class ControlHost {
public:
    // The window the tree is painted into; nullptr before it has one.
    virtual HWND GetPaintWindow() const = 0;
    // Layout units to device pixels for this window.
    virtual const DpiScale& Scale() const = 0;
    virtual CControlUI* GetRoot() const = 0;

    // Repaint requests: a rectangle of the client area, or a new layout of
    // the whole tree; both happen at the next paint. UpdateLayout lays the
    // tree out now if a layout is pending (before reading places).
    virtual void Invalidate(const RECT& rect) = 0;
    virtual void NeedUpdate() = 0;
    virtual void UpdateLayout() = 0;

    // The control the keyboard works on (nullptr: none); setting it moves
    // the keyboard there as a Tab would.
    virtual CControlUI* FocusedControl() const = 0;
    virtual void SetFocusedControl(CControlUI* control) = 0;

    // Resources: the skin's images, the layout's fonts by index (any other
    // index gives the default font) and its <Default> attribute texts.
    virtual ImageCache& Images() = 0;
    virtual HFONT GetFont(int index) = 0;
    virtual HFONT GetStyledFont(int index, bool bold, bool italic, bool underline) = 0;
    virtual HFONT GetUnderlinedFont(int index) = 0;
    virtual std::wstring GetDefaultAttributeList(std::wstring_view name) const = 0;

    // Tells the window's notifiers; a notifier may change the whole tree,
    // so the sender must not rely on itself afterwards.
    virtual void SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam, LPARAM lParam) = 0;
    void SendNotify(CControlUI* sender, std::wstring_view type) { SendNotify(sender, type, 0, 0); }
    // A WinEvent for screen readers (EVENT_OBJECT_...) about a control.
    virtual void NotifyAccessibleEvent(DWORD event, const CControlUI* control) const = 0;

    // A control that goes away: nothing the window holds may point at it
    // afterwards (hot, pressed or focused control, tooltip, timers).
    virtual void ForgetControl(CControlUI* control) = 0;

    // Native edit windows: their colour and change messages arrive at the
    // host window and are handed to the control.
    virtual void RegisterEditWindow(HWND edit, CRichEditUI* control) = 0;
    virtual void UnregisterEditWindow(HWND edit) = 0;
    virtual int NextChildWindowId() = 0;

protected:
    ~ControlHost() = default;
};

}  // namespace uikit
