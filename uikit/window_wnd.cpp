/*
 * Ties a C++ object to a window for as long as the window lives. Create registers the class and
 * leaves the object in tCreatingWindow; WindowProc picks it up at WM_NCCREATE and stores it in the
 * window's user data, and later messages reach HandleMessage through that. WM_NCDESTROY cuts the
 * tie and ends with OnFinalMessage. A super-classed control works the same way, with its original
 * procedure kept in previousProc_ for DefaultHandling.
 */
#include "uikit/window_wnd.h"

#include <string>

#include "uikit/message_origin.h"
#include "uikit/resources.h"

namespace uikit {

namespace {
// The object whose window the calling thread is creating now; windows made
// while another is being created (a child, a tool tip) nest.
thread_local CWindowWnd* tCreatingWindow = nullptr;

// Window procedures of super-classed controls, by the new class name. Touched
// on the UI thread only.
struct SuperClassEntry {
    std::wstring name;
    WNDPROC proc;
};
// Entries stay for the life of the program. When the 16 are used up, RegisterSuperClass fails for
// a further class name, while known names still work.
SuperClassEntry gSuperClasses[16];
int gSuperClassCount = 0;

WNDPROC SuperClassProc(const wchar_t* name) {
    for (int i = 0; i < gSuperClassCount; ++i) {
        if (gSuperClasses[i].name == name) return gSuperClasses[i].proc;
    }
    return nullptr;
}
}  // namespace

bool CWindowWnd::RegisterWindowClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    if (::RegisterClassExW(&wc) != 0) return true;
    // A second window of the same class finds it registered already, which counts as success.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Copies the existing control's class under a new name with WindowProc in front. The original
// procedure is remembered by name, because later objects of the class need it as well.
bool CWindowWnd::RegisterSuperClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The system's own classes are found without an instance, the program's with it.
    if (!::GetClassInfoExW(nullptr, GetSuperClassName(), &wc) &&
        !::GetClassInfoExW(Instance(), GetSuperClassName(), &wc)) {
        return false;
    }
    if (WNDPROC known = SuperClassProc(GetWindowClassName())) {
        previousProc_ = known;
        return true;
    }
    // Tested before registering, so that no class is registered whose original procedure can't be
    // remembered.
    if (gSuperClassCount == static_cast<int>(sizeof(gSuperClasses) / sizeof(gSuperClasses[0]))) return false;
    // Must be read before the next line overwrites it.
    previousProc_ = wc.lpfnWndProc;
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = GetWindowClassName();
    if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    gSuperClasses[gSuperClassCount++] = {GetWindowClassName(), previousProc_};
    return true;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu) {
    const bool registered = GetSuperClassName() != nullptr ? RegisterSuperClass() : RegisterWindowClass();
    // An object has one window at a time: a second Create returns null and leaves the first window
    // alone.
    if (!registered || hwnd_ != nullptr) return nullptr;
    // Without the filter, posted messages still meet the window procedure's rules.
    FilterPostedSentOnlyMessages();
    // Saved and put back afterwards, so a window made during this creation doesn't lose the outer
    // object's place.
    CWindowWnd* const outer = tCreatingWindow;
    tCreatingWindow = this;
    creating_ = true;
    const HWND created = ::CreateWindowExW(exStyle, GetWindowClassName(), title, style, x, y, width, height, parent,
                                           menu, Instance(), nullptr);
    creating_ = false;
    tCreatingWindow = outer;
    // A creation that failed after WM_NCCREATE has already detached the object.
    if (created == nullptr) hwnd_ = nullptr;
    return hwnd_;
}

void CWindowWnd::CenterWindow() {
    if (hwnd_ == nullptr) return;
    RECT window = {};
    ::GetWindowRect(hwnd_, &window);
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(owner != nullptr ? owner : hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT area = monitor.rcWork;
    RECT center = area;
    if (owner != nullptr) ::GetWindowRect(owner, &center);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // An owner from 100 to 900 and a window 300 wide give 500 - 150 = 350. Without an owner the
    // work area is the centre, and the tests below push the window back inside that area when the
    // owner is near an edge.
    int left = (center.left + center.right) / 2 - width / 2;
    int top = (center.top + center.bottom) / 2 - height / 2;
    if (left < area.left) left = area.left;
    if (top < area.top) top = area.top;
    if (left + width > area.right) left = area.right - width;
    if (top + height > area.bottom) top = area.bottom - height;
    ::SetWindowPos(hwnd_, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ShowWindow(int command) {
    if (hwnd_ != nullptr) ::ShowWindow(hwnd_, command);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(hwnd_, message, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(hwnd_, message, wParam, lParam);
}

void CWindowWnd::MessageLoop() {
    MSG msg = {};
    // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT CWindowWnd::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(previousProc_, hwnd_, message, wParam, lParam);
}

LRESULT CWindowWnd::Refused(UINT message) {
    // WM_NCCREATE answered FALSE would end a creation; none runs for a refused one.
    return message == WM_NCCREATE ? TRUE : 0;
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const MessageSender sender = CurrentMessageSender();
    auto* self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr && message == WM_NCCREATE && sender == MessageSender::ThisThread) {
        // The window this thread's Create is making: nothing in the message
        // names the object, whoever built its parameters.
        CWindowWnd* creating = tCreatingWindow;
        // The object is taken only while its Create is running and it has no window yet, so a
        // further window made meanwhile can't claim it.
        if (creating != nullptr && creating->creating_ && creating->hwnd_ == nullptr) {
            self = creating;
            self->hwnd_ = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    }
    // Messages that come before WM_NCCREATE have no object yet and get the default handling.
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (!WindowTakesMessage(message, sender, self->creating_)) return Refused(message);

    if (message == WM_NCDESTROY) {
        // The previous procedure finishes first, while the object is still attached.
        const LRESULT result = ::CallWindowProcW(self->previousProc_, hwnd, message, wParam, lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        // Comes last because an override may delete the object: self is not used after it, and the
        // result is already in a local. The handle is passed along since hwnd_ is null by now.
        self->OnFinalMessage(hwnd);
        return result;
    }
    // No exception may leave a window procedure: it would unwind through the
    // system's dispatcher.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace uikit
