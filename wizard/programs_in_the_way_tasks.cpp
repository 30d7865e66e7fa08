#include "wizard/programs_in_the_way_tasks.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "machine/programs_in_the_way.h"

namespace wizard {

// The lock guards everything below it; it is never held while a task works
// or while a message is posted.
struct ProgramsInTheWayTasks::Shared {
    explicit Shared(HWND w) : window(w) {}
    const HWND window;
    std::mutex lock;
    std::optional<ProgramsTaskOutcome> outcome;
    std::optional<machine::ClosingProgress> progress;
    bool wakeOutstanding = false;

    // Posts one wake-up unless one is on its way already. The last one of a
    // task is tried again while the queue refuses it and the window exists.
    void WakeUp(bool last) {
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (wakeOutstanding && !last) return;
            wakeOutstanding = true;
        }
        while (!::PostMessageW(window, kProgramsTaskMessage, 0, 0)) {
            if (!last || !::IsWindow(window)) return;
            ::Sleep(50);  // a queue full of someone else's messages empties as the window runs
        }
    }
};

std::vector<machine::ProgramInTheWay> ProgramsLeftAfterEnding(const std::vector<machine::ProgramInTheWay>& programs,
                                                              std::size_t chosen, machine::EndResult result) {
    std::vector<machine::ProgramInTheWay> left;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i == chosen && result != machine::EndResult::Refused) continue;
        left.push_back(programs[i]);
    }
    return left;
}

ProgramsInTheWayTasks::ProgramsInTheWayTasks(HWND window) : shared_(std::make_shared<Shared>(window)) {}

bool ProgramsInTheWayTasks::Start(ProgramsTaskKind kind, std::function<void(Shared&, ProgramsTaskOutcome&)> work) {
    try {
        // A task thread: does its one task, leaves the outcome and wakes the
        // window up, then ends. It shares only `shared`, which it keeps alive.
        std::thread([shared = shared_, kind, work = std::move(work)] {
            const DWORD started = ::GetTickCount();
            ProgramsTaskOutcome outcome;
            outcome.kind = kind;
            try {
                work(*shared, outcome);
            } catch (...) {
                // Out of memory: what the task had found or left stands.
            }
            outcome.elapsedMs = ::GetTickCount() - started;
            {
                const std::lock_guard<std::mutex> hold(shared->lock);
                shared->outcome = std::move(outcome);
            }
            shared->WakeUp(true);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool ProgramsInTheWayTasks::StartSearch(const std::wstring& folder) {
    return Start(ProgramsTaskKind::Search, [folder](Shared&, ProgramsTaskOutcome& outcome) {
        outcome.programs = machine::FindProgramsInTheWay(folder).programs;
    });
}

bool ProgramsInTheWayTasks::StartClose(std::vector<machine::ProgramInTheWay> programs) {
    return Start(ProgramsTaskKind::Close, [programs = std::move(programs)](Shared& shared, ProgramsTaskOutcome& outcome) {
        // A failure of this task lists them all again, as still running.
        outcome.programs = programs;
        outcome.programs = machine::CloseProgramsPolitely(
            programs, machine::kPoliteCloseDeadlineMs, [&shared](const machine::ClosingProgress& progress) {
                {
                    const std::lock_guard<std::mutex> hold(shared.lock);
                    shared.progress = progress;
                }
                shared.WakeUp(false);
            });
    });
}

bool ProgramsInTheWayTasks::StartEnd(std::vector<machine::ProgramInTheWay> programs, std::size_t chosen) {
    return Start(ProgramsTaskKind::End,
                 [programs = std::move(programs), chosen](Shared&, ProgramsTaskOutcome& outcome) {
                     outcome.programs = programs;
                     if (chosen >= programs.size()) return;
                     outcome.programs =
                         ProgramsLeftAfterEnding(programs, chosen, machine::EndProgram(programs[chosen]));
                 });
}

std::optional<ProgramsTaskOutcome> ProgramsInTheWayTasks::TakeOutcome() {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->wakeOutstanding = false;
    std::optional<ProgramsTaskOutcome> outcome = std::move(shared_->outcome);
    shared_->outcome.reset();
    return outcome;
}

std::optional<machine::ClosingProgress> ProgramsInTheWayTasks::TakeProgress() {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->wakeOutstanding = false;
    std::optional<machine::ClosingProgress> progress = shared_->progress;
    shared_->progress.reset();
    return progress;
}

}  // namespace wizard
