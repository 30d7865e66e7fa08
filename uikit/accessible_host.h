// AccessibleHost: a paint manager's side of screen-reader support. It hands
// out the window's accessible object (accessible_window.h) on WM_GETOBJECT,
// raises the WinEvents readers follow (focus, state and value changes of
// controls) and carries out a reader's "press" from the window's own
// message loop.
#pragma once

#include <windows.h>

#include <vector>

#include "base/com_ptr.h"
#include "uikit/accessible_window.h"

namespace uikit {

class CControlUI;
class ControlHost;

class AccessibleHost {
public:
    explicit AccessibleHost(ControlHost& host) : host_(host) {}
    ~AccessibleHost() { Disconnect(); }
    AccessibleHost(const AccessibleHost&) = delete;
    AccessibleHost& operator=(const AccessibleHost&) = delete;

    // WM_GETOBJECT: true, with the result, for the client area; false for
    // anything else, which the system's default objects answer.
    bool OnGetObject(WPARAM flags, LPARAM objectId, LRESULT& result);
    // EVENT_OBJECT_... for a control a reader sees; nothing for one it does not.
    void Raise(DWORD event, const CControlUI* control) const;
    // Queues a press of the control and wakes the window to carry it out.
    bool PressLater(CControlUI* control);
    // True when the message was the wake-up; the queued presses are done.
    bool OnMessage(UINT message);
    void Forget(const CControlUI* control);
    // The window is going: readers that still hold the object get failures.
    void Disconnect();

private:
    ControlHost& host_;
    base::ComPtr<AccessibleWindow> object_;
    std::vector<CControlUI*> pendingPresses_;
};

}  // namespace uikit
