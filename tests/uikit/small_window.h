// A kit window that holds a small layout of the test's own (layout text),
// shown in the foreground, with the notifications it sends recorded.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "uikit/layout_window.h"
#include "uikit/notify.h"

namespace uikit_test {

class SmallWindow : private uikit::INotifyUI {
public:
    SmallWindow() = default;
    ~SmallWindow();
    SmallWindow(const SmallWindow&) = delete;
    SmallWindow& operator=(const SmallWindow&) = delete;

    // Builds the layout into a new window, shows it, makes it the foreground
    // window and paints it once; false when any of that failed.
    bool Open(const char* layoutXml);
    HWND Hwnd() const { return window_ ? window_->GetHWND() : nullptr; }
    uikit::CPaintManagerUI& Manager() { return window_->PaintManager(); }
    uikit::CControlUI* Find(const wchar_t* name) { return Manager().FindControl(name); }
    // The centre of a control, in client coordinates.
    POINT Center(const wchar_t* name);

    // "type:sender" of every notification so far, "windowinit" left out.
    const std::vector<std::wstring>& Notifications() const { return notifications_; }
    int Count(const std::wstring& typeAndSender) const;
    // The name of the kit's focused control; empty for none.
    std::wstring FocusedName() const;

private:
    void Notify(uikit::TNotifyUI& msg) override;

    std::unique_ptr<uikit::CLayoutWindow> window_;
    std::vector<std::wstring> notifications_;
};

}  // namespace uikit_test
