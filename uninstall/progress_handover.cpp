#include "uninstall/progress_handover.h"

#include "uninstall/file_removal.h"

namespace uninstall {

ProgressHandover::ProgressHandover(HWND window, UINT wakeMessage) : window_(window), wakeMessage_(wakeMessage) {}

void ProgressHandover::OnFileReached(int percent) {
    std::unique_lock<std::mutex> held(lock_);
    if (done_ || percent == lastPublished_) return;
    pending_.push_back(percent);
    lastPublished_ = percent;
    WakeUp(held);
}

void ProgressHandover::OnUninstallDone(UninstallOutcome outcome) {
    std::unique_lock<std::mutex> held(lock_);
    if (done_) return;
    done_ = true;
    outcome_ = outcome;
    donePending_ = true;
    WakeUp(held);
    // The switch must arrive: keep trying while the system refuses the post.
    while (!wakeOutstanding_ && donePending_ && ::IsWindow(window_)) {
        held.unlock();
        ::Sleep(1);
        held.lock();
        if (donePending_ && !wakeOutstanding_) WakeUp(held);
    }
}

// Posts the wake-up unless one is outstanding. Called with the lock held;
// the post itself happens outside it.
void ProgressHandover::WakeUp(std::unique_lock<std::mutex>& held) {
    if (wakeOutstanding_) return;
    wakeOutstanding_ = true;
    held.unlock();
    const bool posted = ::PostMessageW(window_, wakeMessage_, 0, 0) != FALSE;
    held.lock();
    if (!posted) {
        wakeOutstanding_ = false;
        ++refusedWakeUps_;
    }
}

void ProgressHandover::Drain(IUninstallPage& page) {
    std::vector<int> values;
    bool showEnd = false;
    UninstallOutcome outcome = UninstallOutcome::Finished;
    {
        std::lock_guard<std::mutex> held(lock_);
        values.swap(pending_);
        showEnd = donePending_;
        outcome = outcome_;
        donePending_ = false;
        wakeOutstanding_ = false;
    }
    for (int percent : values) page.SetProgress(percent, PercentText(percent));
    if (!showEnd) return;
    if (outcome == UninstallOutcome::Finished) {
        page.ShowFinishedPage();
    } else {
        page.ShowNothingRemoved();
    }
}

unsigned ProgressHandover::RefusedWakeUps() const {
    std::lock_guard<std::mutex> held(lock_);
    return refusedWakeUps_;
}

}  // namespace uninstall
