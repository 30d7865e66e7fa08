// One named property of a window (SetPropW), removed (RemovePropW) when the
// owner is reset or goes, whether or not a value was ever set. A window's
// properties must be removed before it is destroyed: reset the owner in the
// window's WM_NCDESTROY at the latest.
#pragma once

#include <windows.h>

#include <utility>

namespace base {

class ScopedWindowProperty {
public:
    ScopedWindowProperty() = default;
    // The name must outlive the owner (a constant).
    ScopedWindowProperty(HWND window, const wchar_t* name) : window_(window), name_(name) {}
    ~ScopedWindowProperty() { reset(); }

    ScopedWindowProperty(const ScopedWindowProperty&) = delete;
    ScopedWindowProperty& operator=(const ScopedWindowProperty&) = delete;
    ScopedWindowProperty(ScopedWindowProperty&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), name_(std::exchange(other.name_, nullptr)) {}
    ScopedWindowProperty& operator=(ScopedWindowProperty&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
            name_ = std::exchange(other.name_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return window_ != nullptr; }
    // Callable from any thread of the window's process.
    bool Set(HANDLE value) const { return window_ != nullptr && ::SetPropW(window_, name_, value) != FALSE; }

    void reset() {
        if (window_ != nullptr) ::RemovePropW(window_, name_);
        window_ = nullptr;
        name_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    const wchar_t* name_ = nullptr;
};

}  // namespace base
