// Closing the programs in the way: politely, by posting WM_CLOSE to each
// program's top-level windows and waiting for the processes to end; and, for
// one program the caller names, by ending it. Nothing here ends a program on
// its own. A program is recognised by its id and its start time, so a
// process that was given the id of one that ended is never touched.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "machine/in_the_way_rules.h"

namespace machine {

constexpr DWORD kPoliteCloseDeadlineMs = 10000;

struct ClosingProgress {
    size_t ended = 0;  // programs that have ended so far
    size_t total = 0;
    DWORD elapsedMs = 0;
    DWORD deadlineMs = 0;
};
// Called on the closing thread, once at the start, when a program ends and a
// few times a second while the wait lasts.
using ClosingProgressCallback = std::function<void(const ClosingProgress&)>;

// Posts WM_CLOSE to the visible, unowned top-level windows of each program and
// waits up to `deadlineMs` in all for them to end. Returns the programs still
// running at the end (a program without such a window stays running).
std::vector<ProgramInTheWay> CloseProgramsPolitely(const std::vector<ProgramInTheWay>& programs, DWORD deadlineMs,
                                                   const ClosingProgressCallback& progress);

enum class EndResult { Ended, AlreadyGone, Refused };

// Ends one program with TerminateProcess and waits briefly for it to go. Only
// for a program the player chose to end.
EndResult EndProgram(const ProgramInTheWay& program);

// Whether the program (that process, not a later one with its id) still runs.
bool IsStillRunning(const ProgramInTheWay& program);

}  // namespace machine
