#include "tests/support/key_input.h"

#include <vector>

#include "tests/support/test_wait.h"

namespace testing_support {

namespace {

INPUT KeyInput(WORD key, bool release) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

bool Send(std::vector<INPUT>& inputs) {
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

}  // namespace

bool BringToForeground(HWND window, DWORD timeoutMs) {
    // The foreground changes asynchronously for another process's window: ask, then look again.
    return WaitUntil(
        [&] {
            if (::GetForegroundWindow() == window) return true;
            ::SetForegroundWindow(window);
            return false;
        },
        timeoutMs, 20);
}

bool PressKeys(std::initializer_list<KeyStroke> keys) {
    std::vector<INPUT> inputs;
    for (const KeyStroke& stroke : keys) {
        if (stroke.alt) inputs.push_back(KeyInput(VK_MENU, false));
        if (stroke.shift) inputs.push_back(KeyInput(VK_SHIFT, false));
        inputs.push_back(KeyInput(stroke.key, false));
        inputs.push_back(KeyInput(stroke.key, true));
        if (stroke.shift) inputs.push_back(KeyInput(VK_SHIFT, true));
        if (stroke.alt) inputs.push_back(KeyInput(VK_MENU, true));
    }
    return Send(inputs);
}

bool KeyDown(WORD key) {
    std::vector<INPUT> inputs{KeyInput(key, false)};
    return Send(inputs);
}

bool KeyUp(WORD key) {
    std::vector<INPUT> inputs{KeyInput(key, true)};
    return Send(inputs);
}

}  // namespace testing_support
