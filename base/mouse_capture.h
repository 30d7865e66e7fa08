// The mouse captured by a window (SetCapture) for the owner's lifetime:
// reset or destruction releases it (ReleaseCapture), but only while the
// window still holds it, so an owner whose capture the system has already
// given to another window releases nothing of that window's.
#pragma once

#include <windows.h>

#include <utility>

namespace base {

class ScopedMouseCapture {
public:
    ScopedMouseCapture() = default;
    explicit ScopedMouseCapture(HWND window) : window_(window) {
        if (window_ != nullptr) ::SetCapture(window_);
    }
    ~ScopedMouseCapture() { reset(); }

    ScopedMouseCapture(const ScopedMouseCapture&) = delete;
    ScopedMouseCapture& operator=(const ScopedMouseCapture&) = delete;
    ScopedMouseCapture(ScopedMouseCapture&& other) noexcept : window_(std::exchange(other.window_, nullptr)) {}
    ScopedMouseCapture& operator=(ScopedMouseCapture&& other) noexcept {
        if (this != &other) {
            reset();
            window_ = std::exchange(other.window_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return window_ != nullptr; }

    // ReleaseCapture sends WM_CAPTURECHANGED at once: the owner is empty
    // before the window hears of it.
    void reset() {
        const HWND window = std::exchange(window_, nullptr);
        if (window != nullptr && ::GetCapture() == window) ::ReleaseCapture();
    }

private:
    HWND window_ = nullptr;
};

}  // namespace base
