#include "uikit/message_origin.h"

#include "base/unique_handle.h"

namespace uikit {

namespace {

// The scales the kit draws at (50 % to 500 %).
constexpr int kLowestDpi = 48;
constexpr int kHighestDpi = 480;
// Window coordinates are 16-bit values in many of the system's messages.
constexpr LONG kLowestCoordinate = -32768;
constexpr LONG kHighestCoordinate = 32767;

bool IsCreation(UINT message) { return message == WM_NCCREATE || message == WM_CREATE; }
bool IsDestruction(UINT message) { return message == WM_DESTROY || message == WM_NCDESTROY; }

LRESULT CALLBACK DropPostedSentOnlyMessage(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION) {
        auto* msg = reinterpret_cast<MSG*>(message);
        // Also when only peeked at: the loop may dispatch what it peeked.
        if (msg != nullptr && IsSentOnlyMessage(msg->message)) {
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return ::CallNextHookEx(nullptr, code, removal, message);
}

bool InCoordinateRange(LONG value) { return value >= kLowestCoordinate && value <= kHighestCoordinate; }

}  // namespace

bool IsSentOnlyMessage(UINT message) {
    switch (message) {
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETOBJECT:
    case WM_PRINTCLIENT:
    case kDpiChangedMessage:
        return true;
    default:
        return false;
    }
}

MessageSender CurrentMessageSender() {
    // ISMEX_NOSEND: the thread's own send, or a posted message.
    return (::InSendMessageEx(nullptr) & ISMEX_SEND) != 0 ? MessageSender::OtherThread : MessageSender::ThisThread;
}

bool WindowTakesMessage(UINT message, MessageSender sender, bool ownCreationRunning) {
    if (IsCreation(message)) return sender == MessageSender::ThisThread && ownCreationRunning;
    if (IsDestruction(message) || message == kDpiChangedMessage) return sender == MessageSender::ThisThread;
    return true;
}

bool FilterPostedSentOnlyMessages() {
    // The system removes a thread's hooks when the thread ends; the owner
    // removes it earlier only if the thread's storage goes first.
    thread_local base::unique_hhook filter;
    if (!filter) {
        filter.reset(::SetWindowsHookExW(WH_GETMESSAGE, &DropPostedSentOnlyMessage, nullptr, ::GetCurrentThreadId()));
    }
    return static_cast<bool>(filter);
}

bool IsUsableDpiChange(int dpi, const RECT& suggested, int largestSide) {
    if (dpi < kLowestDpi || dpi > kHighestDpi) return false;
    if (!InCoordinateRange(suggested.left) || !InCoordinateRange(suggested.top) ||
        !InCoordinateRange(suggested.right) || !InCoordinateRange(suggested.bottom)) {
        return false;
    }
    const LONG width = suggested.right - suggested.left;
    const LONG height = suggested.bottom - suggested.top;
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide;
}

}  // namespace uikit
