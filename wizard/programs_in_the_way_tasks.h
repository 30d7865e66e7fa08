// The work for the programs in the way of the removal that must never run on
// the window's thread: the search (which waits up to its deadline), the
// polite close (up to ten seconds) and the ending of the one program the
// player chose. Each runs on a thread of its own and leaves its outcome, and
// the close its progress, here; a posted message tells the window, which
// takes them on its own thread. The message carries nothing: one that
// another program posts finds nothing to take.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/in_the_way_rules.h"
#include "machine/program_closing.h"

namespace wizard {

// The wake-up message the window's procedure answers with TakeOutcome and
// TakeProgress.
constexpr UINT kProgramsTaskMessage = WM_APP + 2;

enum class ProgramsTaskKind { Search, Close, End };

struct ProgramsTaskOutcome {
    ProgramsTaskKind kind = ProgramsTaskKind::Search;
    // Search: the programs found. Close and End: those of the list given
    // that still run.
    std::vector<machine::ProgramInTheWay> programs;
    DWORD elapsedMs = 0;  // how long the task took on its thread
};

// The programs of `programs` that still run once `chosen` was ended (or
// found gone), in their order; `chosen` stays when it would not end. An
// index outside the list ends nothing.
std::vector<machine::ProgramInTheWay> ProgramsLeftAfterEnding(const std::vector<machine::ProgramInTheWay>& programs,
                                                              std::size_t chosen, machine::EndResult result);

class ProgramsInTheWayTasks {
public:
    explicit ProgramsInTheWayTasks(HWND window);
    ProgramsInTheWayTasks(const ProgramsInTheWayTasks&) = delete;
    ProgramsInTheWayTasks& operator=(const ProgramsInTheWayTasks&) = delete;

    // Each starts its thread and returns at once; false when no thread could
    // be started (nothing was done then). One task at a time: the flow
    // starts the next only once the last one's outcome was taken.
    bool StartSearch(const std::wstring& folder);
    bool StartClose(std::vector<machine::ProgramInTheWay> programs);
    // Ends programs[chosen] (EndProgram) and nothing else.
    bool StartEnd(std::vector<machine::ProgramInTheWay> programs, std::size_t chosen);

    // Window's thread, on the message.
    std::optional<ProgramsTaskOutcome> TakeOutcome();
    std::optional<machine::ClosingProgress> TakeProgress();

private:
    struct Shared;
    // `work` fills the outcome; what it filled before a failure stands.
    bool Start(ProgramsTaskKind kind, std::function<void(Shared&, ProgramsTaskOutcome&)> work);

    // Shared with the task threads, which may outlive a wait of the window.
    std::shared_ptr<Shared> shared_;
};

}  // namespace wizard
