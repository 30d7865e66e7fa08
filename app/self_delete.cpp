#include "app/self_delete.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/module_path.h"

namespace app {

namespace {
bool IsSafeInQuotes(const std::wstring& path) {
    return !path.empty() && path.find_first_of(L"%\"") == std::wstring::npos;
}
}  // namespace

std::optional<std::wstring> BuildSelfDeleteParameters(const std::wstring& shortPath, const std::wstring& pingPath) {
    if (!IsSafeInQuotes(shortPath) || !IsSafeInQuotes(pingPath)) return std::nullopt;
    // The idle priority alone does not make the interpreter wait for this
    // process to end: on a second processor core it runs at once, and a single
    // "del" of a file still running fails and leaves it behind.
    // "/d": no AutoRun command of the user's registry runs with this
    // process's rights. "/v:off": a "!" in the path stays a "!".
    const std::wstring file = L"\"" + shortPath + L"\"";
    return L"/d /v:off /c for /l %i in (1,1," + std::to_wstring(kSelfDeleteAttempts) + L") do (del " + file +
           L" > nul 2>&1 & (if not exist " + file + L" exit) & \"" + pingPath + L"\" -n 2 127.0.0.1 > nul)";
}

void LaunchSelfDelete() {
    const std::wstring self = base::ModuleFileName();
    if (self.empty()) return;
    wchar_t path[MAX_PATH] = {};
    const DWORD shortLength = ::GetShortPathNameW(self.c_str(), path, MAX_PATH);
    if (shortLength == 0 || shortLength >= MAX_PATH) return;
    // The interpreter comes from the system folder, never from COMSPEC: a
    // user-level program could point COMSPEC at itself and be started with
    // this process's administrator rights.
    const std::wstring system = base::SystemDirectory();
    if (system.empty()) return;
    const std::wstring interpreter = system + L"\\cmd.exe";
    const std::optional<std::wstring> parameters = BuildSelfDeleteParameters(path, system + L"\\PING.EXE");
    if (!parameters) return;

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"Open";
    info.lpFile = interpreter.c_str();
    info.lpParameters = parameters->c_str();
    // Not in the folder this process works in: wherever that is, the
    // interpreter must not keep it from being removed.
    info.lpDirectory = system.c_str();
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info) || info.hProcess == nullptr) return;

    ::SetPriorityClass(info.hProcess, IDLE_PRIORITY_CLASS);
    ::SetPriorityClass(::GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    ::SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, path, nullptr);
    // The interpreter's handle stays open until the process ends.
}

}  // namespace app
