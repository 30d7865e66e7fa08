// Starting programs from tests and waiting for them and their windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/unique_handle.h"

namespace testing_support {

struct StartedProcess {
    base::unique_handle process;
    DWORD id = 0;
};

// Starts `exe` with the exact command line `"exe" + arguments` (arguments
// appended after one blank, verbatim; none when empty).
StartedProcess StartProcess(const std::wstring& exe, const std::wstring& arguments,
                            const std::wstring& workingDir = L"");

// Ends a started program that a failed expectation left running, so that it
// cannot outlive its test and hold the test's output open.
class EndsWithTheTest {
public:
    explicit EndsWithTheTest(const StartedProcess& program) : program_(program) {}
    ~EndsWithTheTest();
    EndsWithTheTest(const EndsWithTheTest&) = delete;
    EndsWithTheTest& operator=(const EndsWithTheTest&) = delete;

private:
    const StartedProcess& program_;
};

// Waits for the process to end; returns its exit code, or STILL_ACTIVE after
// the time-out (the process is then killed).
DWORD WaitForExit(const StartedProcess& started, DWORD timeoutMs = 30000);

// A visible top-level window of the given process and class (any class when
// empty), polling up to timeoutMs; nullptr if none appeared.
HWND WaitForProcessWindow(DWORD processId, const std::wstring& className, DWORD timeoutMs = 20000,
                          const std::wstring& title = L"");

std::wstring WindowText(HWND window);

// The largest working set the process has had so far, in bytes; 0 when it
// cannot be read.
SIZE_T PeakWorkingSet(HANDLE process);

// Path of the running test program.
std::wstring SelfPath();

// The image a process runs from; empty when it cannot be read.
std::wstring ProcessImage(DWORD processId);

// A process that was running when the list was taken.
struct RunningProcess {
    DWORD id = 0;
    DWORD parentId = 0;  // the process that started it, which may have ended since
    std::wstring image;  // the file name of its executable, lower-cased ("cmd.exe")
};
// Every process running now; empty when the system cannot list them.
std::vector<RunningProcess> RunningProcesses();

}  // namespace testing_support
