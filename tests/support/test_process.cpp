#include "tests/support/test_process.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "base/module_path.h"
#include "base/text.h"
#include "tests/support/test_wait.h"

namespace testing_support {

StartedProcess StartProcess(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workingDir) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    StartedProcess started;
    if (::CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &info)) {
        const base::unique_handle thread(info.hThread);  // only the process is waited for
        started.process.reset(info.hProcess);
        started.id = info.dwProcessId;
    }
    return started;
}

EndsWithTheTest::~EndsWithTheTest() {
    if (program_.process && ::WaitForSingleObject(program_.process.get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(program_.process.get(), 1);
        ::WaitForSingleObject(program_.process.get(), 10000);
    }
}

DWORD WaitForExit(const StartedProcess& started, DWORD timeoutMs) {
    if (!started.process) return STILL_ACTIVE;
    if (::WaitForSingleObject(started.process.get(), timeoutMs) != WAIT_OBJECT_0) {
        ::TerminateProcess(started.process.get(), 1);
        return STILL_ACTIVE;
    }
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(started.process.get(), &code);
    return code;
}

namespace {
struct WindowSearch {
    DWORD processId;
    const std::wstring* className;
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window)) return TRUE;
    if (!search->className->empty()) {
        wchar_t name[256] = {};
        ::GetClassNameW(window, name, 256);
        if (*search->className != name) return TRUE;
    }
    if (!search->title->empty() && WindowText(window) != *search->title) return TRUE;
    search->found = window;
    return FALSE;
}
}  // namespace

HWND WaitForProcessWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs,
                          const std::wstring& title) {
    WindowSearch search{processId, &className, &title, nullptr};
    WaitUntil(
        [&] {
            ::EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    const int length = ::GetWindowTextW(window, text, 1024);
    return std::wstring(text, length > 0 ? length : 0);
}

std::wstring SelfPath() { return base::ModuleFileName(); }

SIZE_T PeakWorkingSet(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
    return counters.PeakWorkingSetSize;
}

std::wstring ProcessImage(DWORD processId) {
    const base::unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!process || !::QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    return std::wstring(path, length);
}

std::vector<RunningProcess> RunningProcesses() {
    std::vector<RunningProcess> processes;
    const base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        processes.push_back(RunningProcess{entry.th32ProcessID, entry.th32ParentProcessID,
                                           base::LowerAsciiLetters(std::wstring_view(entry.szExeFile))});
    }
    return processes;
}

}  // namespace testing_support
