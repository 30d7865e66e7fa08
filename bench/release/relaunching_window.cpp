// The floor the release is measured against: the least a 32-bit Win32
// program does to be started the way uninst.exe is started, relaunch
// itself once, and show an 800 x 495 window painted once. Started without
// arguments it starts itself again with one and ends; with one it shows the
// window until it is ended.
#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace {

int Relaunch() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" relaunched";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return 1;
    }
    base::unique_handle process(started.hProcess);
    base::unique_handle thread(started.hThread);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    if (commandLine == nullptr || commandLine[0] == L'\0') return Relaunch();
    // The system's own window procedure paints the white background; the
    // benchmark ends the program.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"RelaunchingFloorWindow";
    if (!::RegisterClassW(&windowClass)) return 1;
    if (::CreateWindowExW(0, windowClass.lpszClassName, L"floor", WS_POPUP | WS_VISIBLE, 112, 136, 800, 495, nullptr,
                          nullptr, instance, nullptr) == nullptr) {
        return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
