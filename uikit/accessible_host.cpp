/*
 * Answers WM_GETOBJECT with one AccessibleWindow, made on first request, raises WinEvents and runs
 * the presses a reader asks for. A press comes through the object's callback into PressLater,
 * which queues the control and posts a registered message; OnMessage empties the queue when that
 * message arrives. The queue holds bare pointers, so a control has to go through Forget before it
 * is destroyed.
 */
#include "uikit/accessible_host.h"

#include <algorithm>

#include "uikit/accessible_items.h"
#include "uikit/button.h"
#include "uikit/control_host.h"

namespace uikit {

namespace {

// Registered, so that it cannot meet a message number of the program's own.
UINT PressMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"uikit.AccessiblePress");
    return message;
}

}  // namespace

bool AccessibleHost::OnGetObject(WPARAM flags, LPARAM objectId, LRESULT& result) {
    if (static_cast<LONG>(objectId) != OBJID_CLIENT || host_.GetPaintWindow() == nullptr) return false;
    if (!object_) {
        // The callback captures this, so the object must lose it before the host goes; Disconnect,
        // also run by the destructor, sees to that.
        object_ = AccessibleWindow::Create(host_, [this](CControlUI* control) { return PressLater(control); });
    }
    if (!object_) return false;
    // Fails without COM on this thread: the system's own object answers then.
    const LRESULT reference = ::LresultFromObject(IID_IAccessible, flags, static_cast<IAccessible*>(object_.get()));
    if (FAILED(static_cast<HRESULT>(reference))) return false;
    result = reference;
    return true;
}

void AccessibleHost::Raise(DWORD event, const CControlUI* control) const {
    HWND window = host_.GetPaintWindow();
    if (window == nullptr || host_.GetRoot() == nullptr) return;
    const LONG child = AccessibleChildId(*host_.GetRoot(), control);
    if (child != 0) ::NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

bool AccessibleHost::PressLater(CControlUI* control) {
    HWND window = host_.GetPaintWindow();
    if (window == nullptr || PressMessage() == 0) return false;
    pendingPresses_.push_back(control);
    if (::PostMessageW(window, PressMessage(), 0, 0)) return true;
    // Nothing will wake the queue for this entry, and the caller is told it failed, so a later
    // wake-up must not press it.
    pendingPresses_.pop_back();
    return false;
}

bool AccessibleHost::OnMessage(UINT message) {
    // Without the test for 0, a failed registration would make WM_NULL count as the wake-up.
    if (message != PressMessage() || message == 0) return false;
    // Anyone may post the message; only presses a reader asked for are done.
    while (!pendingPresses_.empty()) {
        CControlUI* control = pendingPresses_.front();
        // Taken out before Activate, which may re-enter and change the queue; the loop therefore
        // holds no iterator across the call.
        pendingPresses_.erase(pendingPresses_.begin());
        auto* button = dynamic_cast<CButtonUI*>(control);
        if (button != nullptr && button->IsShown() && button->IsEnabled()) button->Activate();  // may change the tree
    }
    return true;
}

void AccessibleHost::Forget(const CControlUI* control) {
    pendingPresses_.erase(std::remove(pendingPresses_.begin(), pendingPresses_.end(), control),
                          pendingPresses_.end());
}

void AccessibleHost::Disconnect() {
    pendingPresses_.clear();
    if (!object_) return;
    object_->Disconnect();
    ::CoDisconnectObject(static_cast<IAccessible*>(object_.get()), 0);
    object_.reset();
}

}  // namespace uikit
