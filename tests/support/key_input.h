// Real key presses for tests: SendInput, as the keyboard driver would give
// them, to whichever window has the keyboard in this desktop. The window
// is made the foreground window first.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace testing_support {

struct KeyStroke {
    WORD key;            // VK_...
    bool shift = false;  // held down around the key
    bool alt = false;
};

// Brings the top-level window to the foreground (and gives it the keyboard);
// false when it did not become the foreground window within timeoutMs.
bool BringToForeground(HWND window, DWORD timeoutMs = 10000);
// Presses and releases each key in turn; false when the system refused some
// of the input.
bool PressKeys(std::initializer_list<KeyStroke> keys);
// Only the press, or only the release, of one key.
bool KeyDown(WORD key);
bool KeyUp(WORD key);

// Handles this thread's messages, waiting for new ones, until `done` says
// so; false when it did not within timeoutMs.
template <typename Predicate>
bool PumpUntil(Predicate done, DWORD timeoutMs = 10000) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        const DWORD wait = timeoutMs - elapsed < 50 ? timeoutMs - elapsed : 50;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

}  // namespace testing_support
