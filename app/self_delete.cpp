#include "app/self_delete.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/module_path.h"

namespace app {

std::optional<std::wstring> BuildSelfDeleteParameters(const std::wstring& shortPath) {
    if (shortPath.empty() || shortPath.find_first_of(L"%\"") != std::wstring::npos) return std::nullopt;
    return L"/c del \"" + shortPath + L"\" > nul";
}

void LaunchSelfDelete() {
    wchar_t path[MAX_PATH] = {};
    if (::GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return;
    const DWORD shortLength = ::GetShortPathNameW(path, path, MAX_PATH);
    if (shortLength == 0 || shortLength >= MAX_PATH) return;
    // The interpreter comes from the system folder, never from COMSPEC: a
    // user-level program could point COMSPEC at itself and be started with
    // this process's administrator rights.
    const std::wstring system = base::SystemDirectory();
    if (system.empty()) return;
    const std::wstring interpreter = system + L"\\cmd.exe";
    const std::optional<std::wstring> parameters = BuildSelfDeleteParameters(path);
    if (!parameters) return;

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"Open";
    info.lpFile = interpreter.c_str();
    info.lpParameters = parameters->c_str();
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) return;

    ::SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS);
    ::SetPriorityClass(::GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    ::SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, path, nullptr);
    // The interpreter's handle stays open until the process ends.
}

}  // namespace app
