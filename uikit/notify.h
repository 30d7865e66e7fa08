// Notifications: what a window's controls tell the program. Every notifier
// added to a paint manager receives each notification, on the window's
// thread, in the order they were added.
#pragma once

#include <windows.h>

#include <string>

namespace uikit {

class CControlUI;

struct TNotifyUI {
    std::wstring type;  // "windowinit", "click", "selectchanged", "textchanged"
    CControlUI* sender = nullptr;
    POINT mouse = {};  // client coordinates of the cursor when it was sent
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

}  // namespace uikit
