// Carries the worker's progress and its final switch to step 4 to the UI
// thread without ever flooding the window's message queue (Windows refuses
// posted messages beyond 10,000 waiting, so one post per file could drop
// updates, and the switch with them, on a large tree).
//
// The worker appends each new value to a pending list under a small lock and
// posts one wake-up message only when none is outstanding. The window, on
// that message, calls Drain, which applies everything pending in order.
// Consecutive equal values are merged (applying one again changes nothing);
// the end (step 4, or the news that nothing was removed) is applied after the
// last value and is never lost.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "uninstall/engine_interfaces.h"

namespace uninstall {

// The wake-up message the window's procedure hands to Drain.
constexpr UINT kProgressHandoverMessage = WM_APP + 1;

class ProgressHandover : public IUninstallProgress {
public:
    ProgressHandover(HWND window, UINT wakeMessage = kProgressHandoverMessage);
    ProgressHandover(const ProgressHandover&) = delete;
    ProgressHandover& operator=(const ProgressHandover&) = delete;

    // Worker thread. Never waits for the UI thread.
    void OnFileReached(int percent) override;
    // Worker thread; the last call. Waits only while the wake-up cannot be
    // posted at all (a queue filled by someone else), as long as the window
    // exists.
    void OnUninstallDone(UninstallOutcome outcome) override;

    // UI thread, on the wake-up message: applies what is pending, in order.
    void Drain(IUninstallPage& page);

    // Wake-ups the system refused; a refused one is tried again with the
    // next value.
    unsigned RefusedWakeUps() const;

private:
    void WakeUp(std::unique_lock<std::mutex>& held);

    HWND window_;
    UINT wakeMessage_;
    mutable std::mutex lock_;  // guards everything below; held only to copy or swap
    std::vector<int> pending_;
    int lastPublished_ = -1;
    bool donePending_ = false;
    UninstallOutcome outcome_ = UninstallOutcome::Finished;
    bool done_ = false;
    bool wakeOutstanding_ = false;
    unsigned refusedWakeUps_ = 0;
};

}  // namespace uninstall
