// A window procedure put in front of a window's own for the owner's lifetime.
// The owner stores its context in the window's GWLP_USERDATA, where the new
// procedure finds it, and on reset puts the previous procedure back and clears
// the context, so no message reaches the procedure after its object is gone.
// Meant for child windows whose class leaves GWLP_USERDATA to the program (EDIT).
#pragma once

#include <windows.h>

#include <utility>

namespace base {

class ScopedWindowSubclass {
public:
    ScopedWindowSubclass() = default;
    ScopedWindowSubclass(HWND window, WNDPROC procedure, void* context) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
        previous_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
        if (previous_ != nullptr) {
            window_ = window;
        } else {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
    }
    ~ScopedWindowSubclass() { reset(); }

    ScopedWindowSubclass(const ScopedWindowSubclass&) = delete;
    ScopedWindowSubclass& operator=(const ScopedWindowSubclass&) = delete;
    ScopedWindowSubclass(ScopedWindowSubclass&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
    ScopedWindowSubclass& operator=(ScopedWindowSubclass&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return window_ != nullptr; }
    // The window's own procedure, for CallWindowProcW.
    WNDPROC previous() const { return previous_; }
    // The context given to the owner, from inside the new procedure.
    template <typename Context>
    static Context* ContextOf(HWND window) {
        return reinterpret_cast<Context*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    void reset() {
        if (window_ == nullptr) return;
        ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        previous_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
};

}  // namespace base
