// A program in the way, for the tests of the search and the closing: it holds
// one file open and shows a window until it is closed.
//   file_holder.exe <file> polite|stubborn
// polite ends on WM_CLOSE; stubborn ignores it and runs until it is ended.
#include <windows.h>

#include <string>

namespace {

bool stubborn = false;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (!stubborn) ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    stubborn = std::wstring(argv[2]) == L"stubborn";
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"FileHolderWindow";
    if (!::RegisterClassW(&windowClass)) return 4;
    // The window appears only once the file is open: a test that sees it may search.
    const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"file holder", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                          100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 5;
    ::ShowWindow(window, SW_SHOWNOACTIVATE);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::CloseHandle(file);
    return 0;
}
