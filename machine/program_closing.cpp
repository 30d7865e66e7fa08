/*
 * Asks programs to close and waits for them, or ends a single one by force. The polite way opens
 * each process by id and start time, posts WM_CLOSE to its windows, then checks the processes in
 * short slices until none is left or the deadline passes, reporting progress each round. The
 * process handles stay open through the window search and the wait, so an id being looked for
 * cannot pass to another process meanwhile.
 */
#include "machine/program_closing.h"

#include <algorithm>
#include <unordered_set>

#include "machine/process_identity.h"

namespace machine {

namespace {

constexpr DWORD kProgressIntervalMs = 100;
// A program still there after this wait is reported as Refused, even though TerminateProcess
// accepted the request.
constexpr DWORD kTerminateWaitMs = 5000;

struct WindowSearch {
    std::unordered_set<DWORD> processIds;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (search.processIds.count(processId) != 0 && ::IsWindowVisible(window) &&
        ::GetWindow(window, GW_OWNER) == nullptr) {
        search.windows.push_back(window);
    }
    // TRUE keeps the enumeration going, as one process may own several matching windows.
    return TRUE;
}

// A program being waited for: its process, while it has not ended.
struct Waited {
    // Points into the caller's `programs`, which must stay unchanged until the wait is over.
    const ProgramInTheWay* program;
    base::unique_handle process;
};

}  // namespace

std::vector<ProgramInTheWay> CloseProgramsPolitely(const std::vector<ProgramInTheWay>& programs, DWORD deadlineMs,
                                                   const ClosingProgressCallback& progress) {
    const ULONGLONG start = ::GetTickCount64();
    std::vector<Waited> running;
    WindowSearch search;
    for (const ProgramInTheWay& program : programs) {
        base::unique_handle process = OpenSameProcess(program.processId, program.startTime, SYNCHRONIZE);
        if (!process || ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) continue;  // already gone
        search.processIds.insert(program.processId);
        running.push_back({&program, std::move(process)});
    }
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    // Posted, not sent: a program that does not answer must not hold us.
    for (HWND window : search.windows) ::PostMessageW(window, WM_CLOSE, 0, 0);

    ClosingProgress state;
    state.total = programs.size();
    state.deadlineMs = deadlineMs;
    for (;;) {
        // A wait of 0 ms only looks: a process handle is signalled once the process has ended.
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [](const Waited& waited) {
                                         return ::WaitForSingleObject(waited.process.get(), 0) == WAIT_OBJECT_0;
                                     }),
                      running.end());
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        state.ended = programs.size() - running.size();
        state.elapsedMs = static_cast<DWORD>(std::min<ULONGLONG>(elapsed, deadlineMs));
        if (progress) progress(state);
        // Tested after the callback, so the last state is reported too, and a deadline of 0 still
        // gets one report. Past this line at least one handle is left to wait on and `elapsed` is
        // below `deadlineMs`.
        if (running.empty() || elapsed >= deadlineMs) break;

        std::vector<HANDLE> handles;
        for (const Waited& waited : running) {
            // WaitForMultipleObjects takes at most 64 handles.
            if (handles.size() == MAXIMUM_WAIT_OBJECTS) break;  // the others are looked at after each slice
            handles.push_back(waited.process.get());
        }
        // The subtraction cannot wrap, as the deadline has not been reached. With a deadline of
        // 10000 and 9960 ms gone, the slice is 40 ms instead of 100.
        const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(kProgressIntervalMs, deadlineMs - elapsed));
        ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, slice);
    }

    std::vector<ProgramInTheWay> stillRunning;
    for (const Waited& waited : running) stillRunning.push_back(*waited.program);
    return stillRunning;
}

EndResult EndProgram(const ProgramInTheWay& program) {
    const base::unique_handle process =
        OpenSameProcess(program.processId, program.startTime, PROCESS_TERMINATE | SYNCHRONIZE);
    // A failed open does not tell why, so IsStillRunning decides: an id now used by a later
    // process counts as AlreadyGone, one that denies access as Refused.
    if (!process) return IsStillRunning(program) ? EndResult::Refused : EndResult::AlreadyGone;
    if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return EndResult::AlreadyGone;
    if (!::TerminateProcess(process.get(), 1)) return EndResult::Refused;
    // Its files are closed only once it has really gone.
    return ::WaitForSingleObject(process.get(), kTerminateWaitMs) == WAIT_OBJECT_0 ? EndResult::Ended
                                                                                    : EndResult::Refused;
}

bool IsStillRunning(const ProgramInTheWay& program) {
    const base::unique_handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                                    program.processId));
    // A process we may not look at is not taken for gone.
    if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // The start time alone is not enough: an ended process can still be opened while somebody
    // holds a handle to it. WAIT_TIMEOUT means it has not ended.
    return ProcessStartTime(process.get()) == program.startTime &&
           ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace machine
