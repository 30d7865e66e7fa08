// A hook library for the test of a window that cannot be created: while a
// test holds it as a desktop-wide CBT hook, the system loads it into every
// program that creates a window, and it refuses every window of the
// uninstaller's class "UIMainFrame" in the programs that carry the variable
// UNINST_REFUSE_MAIN_FRAME in their environment (the one the test starts), so
// that wizards of other tests on the same desktop open as usual. Every other
// window is created as usual.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseMainFrame(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && ::GetEnvironmentVariableW(L"UNINST_REFUSE_MAIN_FRAME", nullptr, 0) > 0) {
        wchar_t name[64] = {};
        if (::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64) > 0 && ::lstrcmpW(name, L"UIMainFrame") == 0) {
            return 1;  // the creation fails
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
