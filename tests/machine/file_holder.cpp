// A program in the way, for the tests of the search and the closing: it holds
// one file open and shows a window until it is closed.
//   file_holder.exe <file> polite|stubborn [exclusive]
// polite ends on WM_CLOSE; stubborn ignores it and runs until it is ended.
// exclusive holds the file so that nobody can delete it meanwhile.
// It also plays the two processes of the uninstaller, the first one starting
// its copy and the copy searching:
//   file_holder.exe start <copy> <folder> <out>   starts "<copy> search <folder> <out>", waits for it
//   file_holder.exe search <folder> <out>         writes the ids of the programs in the way of <folder>
#include <windows.h>

#include <chrono>
#include <string>

#include "base/file_io.h"
#include "machine/programs_in_the_way.h"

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

int StartCopy(const std::wstring& copy, const std::wstring& folder, const std::wstring& out) {
    std::wstring commandLine = L"\"" + copy + L"\" search \"" + folder + L"\" \"" + out + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)) {
        return 6;
    }
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 7;
    ::GetExitCodeProcess(started.hProcess, &code);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(code);
}

int Search(const std::wstring& folder, const std::wstring& out) {
    const machine::ProgramsInTheWay found = machine::FindProgramsInTheWay(folder, std::chrono::seconds(10));
    std::string ids = found.complete ? "complete\n" : "incomplete\n";
    for (const machine::ProgramInTheWay& program : found.programs) ids += std::to_string(program.processId) + "\n";
    return base::WriteWholeFile(out, ids) ? 0 : 8;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && std::wstring(argv[1]) == L"start") return StartCopy(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::wstring(argv[1]) == L"search") return Search(argv[2], argv[3]);
    if (argc != 3 && !(argc == 4 && std::wstring(argv[3]) == L"exclusive")) return 2;
    stubborn = std::wstring(argv[2]) == L"stubborn";
    const DWORD sharing = argc == 4 ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_ALWAYS, 0, nullptr);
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
