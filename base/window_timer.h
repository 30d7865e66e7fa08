// One timer of a window (SetTimer with an id and no callback, so it arrives
// as WM_TIMER), killed (KillTimer) when the owner is reset or goes. Reset
// the owner before the window is destroyed: the window's timers die with it,
// and its handle may later name another window.
#pragma once

#include <windows.h>

#include <utility>

namespace base {

class ScopedWindowTimer {
public:
    ScopedWindowTimer() = default;
    // Empty when the system refused the timer.
    ScopedWindowTimer(HWND window, UINT_PTR id, UINT elapseMs) {
        if (window != nullptr && ::SetTimer(window, id, elapseMs, nullptr) != 0) {
            window_ = window;
            id_ = id;
        }
    }
    ~ScopedWindowTimer() { reset(); }

    ScopedWindowTimer(const ScopedWindowTimer&) = delete;
    ScopedWindowTimer& operator=(const ScopedWindowTimer&) = delete;
    ScopedWindowTimer(ScopedWindowTimer&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    // SetTimer with a window's existing id re-arms that timer: an owner
    // of the same timer taking the new one over leaves it running.
    ScopedWindowTimer& operator=(ScopedWindowTimer&& other) noexcept {
        if (this != &other) {
            if (window_ != other.window_ || id_ != other.id_) reset();
            window_ = std::exchange(other.window_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    explicit operator bool() const { return window_ != nullptr; }
    UINT_PTR id() const { return id_; }

    void reset() {
        if (window_ != nullptr) ::KillTimer(window_, id_);
        window_ = nullptr;
        id_ = 0;
    }

private:
    HWND window_ = nullptr;
    UINT_PTR id_ = 0;
};

}  // namespace base
