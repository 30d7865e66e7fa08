#include "tests/support/unix_command.h"

#include <atomic>
#include <cstdlib>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_wait.h"

namespace testing_support {

namespace {

// The Windows form of one command-line argument, so that Wine hands the
// Unix program exactly `argument` as one argv entry.
std::wstring QuotedForCommandLine(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

}  // namespace

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

int RunUnixScript(const std::string& script, const std::wstring& directory, DWORD timeoutMs) {
#ifdef UNINST_TEST_UNIX_TOOLS
    static std::atomic<int> runs{0};
    // Wine's process handle of a Unix program does not wait for it, so the
    // script leaves its exit status in a marker file the caller waits for.
    const std::string marker = ".unix-script-" + std::to_string(::GetCurrentProcessId()) + "-" +
                               std::to_string(runs.fetch_add(1));
    const std::string wrapped = "PATH=" + ShellQuoted(UNINST_TEST_UNIX_TOOLS) + "; export PATH; (" + script +
                                "\n); echo $? > " + marker + ".tmp && mv " + marker + ".tmp " + marker;
    std::wstring commandLine = L"sh -c " + QuotedForCommandLine(base::FromUtf8(wrapped));
    const std::wstring shell = base::FromUtf8(UNINST_TEST_UNIX_SH_WINDOWS);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(shell.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                          &startup, &info)) {
        return -1;
    }
    base::unique_handle process(info.hProcess);
    base::unique_handle thread(info.hThread);

    const std::wstring markerPath = directory + L"\\" + base::FromUtf8(marker);
    std::string status;
    if (!WaitUntil([&] { return ReadBytes(markerPath, status); }, timeoutMs, 5)) return -1;
    ::DeleteFileW(markerPath.c_str());
    return std::atoi(status.c_str());
#else
    (void)script;
    (void)directory;
    (void)timeoutMs;
    return -1;
#endif
}

}  // namespace testing_support
