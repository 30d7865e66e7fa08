// Runs the statistics submissions of the uninstall off the UI and worker
// threads. Every event gets its own submission, but on a small set of threads:
// a thread per event runs a 32-bit process out of address space after a few
// hundred at once (a tree of undeletable files sends one event per file), and
// a thread that cannot be started would lose its event.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "base/unique_handle.h"

namespace uninstall {

class EventSender {
public:
    static constexpr int kDefaultThreads = 4;

    explicit EventSender(int maxThreads = kDefaultThreads);
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;
    // The uninstaller's sender lives as long as the process. Destroying one
    // waits until its running submissions are done and its threads gone.
    ~EventSender();

    // Queues one submission and returns at once. Called from any thread.
    void Submit(std::function<void()> submission);

    // Waits for every submission queued so far, in the order they were
    // queued, at most `timeoutPerEventMs` for each; one that finished costs
    // nothing. Submissions still running afterwards go on until the process
    // ends.
    void WaitAll(DWORD timeoutPerEventMs);

    size_t SubmittedCount();
    size_t ThreadCount();  // threads started so far (never more than maxThreads)

private:
    struct Pending {
        size_t index;
        std::function<void()> submission;
    };
    static unsigned __stdcall ThreadMain(void* self);
    void RunPending();

    const int maxThreads_;
    // lock_ guards everything below; never held while a submission runs.
    std::mutex lock_;
    std::condition_variable finished_;
    std::deque<Pending> pending_;
    std::vector<char> done_;  // by submission index
    int idleThreads_ = 0;
    int liveThreads_ = 0;
    bool stopping_ = false;
    std::vector<base::unique_handle> threads_;  // every thread started, in start order
};

}  // namespace uninstall
