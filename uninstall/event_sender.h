// Runs the statistics submissions of the uninstall off the UI and worker
// threads. Every event gets its own submission. File reports share a small
// set of threads that take them first in, first out: a thread per event runs
// a 32-bit process out of address space after a few hundred at once (a tree
// of undeletable files sends one event per file). The uninstall's start,
// cancel and finish are few (at most three in a run) and each gets a thread
// of its own, so they never wait behind file reports.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "base/unique_handle.h"

namespace uninstall {

enum class EventLane {
    Shared,     // taken in turn by the shared threads
    OwnThread,  // a thread of its own; ahead of the shared queue if none can be started
};

// Whether a submission that finds no thread at all may run on the caller.
// The window's thread never runs one: a submission takes seconds per server.
enum class CallerFallback { Allowed, Never };

class EventSender {
public:
    static constexpr int kDefaultThreads = 4;

    explicit EventSender(int maxThreads = kDefaultThreads);
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;
    // The uninstaller's sender lives as long as the process. Destroying one
    // waits until its running submissions are done and its threads gone.
    ~EventSender();

    // Starts or queues one submission and returns at once. Called from any
    // thread. With CallerFallback::Never a submission for which no thread
    // can be started stays queued for the next thread that starts.
    void Submit(std::function<void()> submission, EventLane lane = EventLane::Shared,
                CallerFallback fallback = CallerFallback::Allowed);

    // Waits until every submission made so far has finished, all within one
    // deadline `deadlineMs` from the call; then drops every submission still
    // queued (not started). Submissions still running go on until the
    // process ends. Never runs a submission on the calling thread.
    void WaitAll(DWORD deadlineMs);

    size_t SubmittedCount();
    size_t ThreadCount();  // shared threads started so far (never more than maxThreads)

private:
    struct Pending {
        size_t index;
        std::function<void()> submission;
    };
    struct OwnThreadJob {
        EventSender* sender;
        Pending pending;
    };
    enum class Outcome : char { Open, Finished, Dropped };

    static unsigned __stdcall SharedThreadMain(void* self);
    static unsigned __stdcall OwnThreadMain(void* job);
    // True when the thread runs; otherwise `pending` is handed back intact.
    bool StartOwnThread(Pending& pending);
    // Starts a shared thread when none is idle and fewer than maxThreads run.
    // False only when a thread was needed and could not be started.
    bool StartSharedThreadIfNeeded(std::unique_lock<std::mutex>& guard);
    void RunPending();
    // Runs the first queued submission with the lock released.
    void RunFront(std::unique_lock<std::mutex>& guard);
    void RunQueuedHere(std::unique_lock<std::mutex>& guard);
    static void RunGuarded(const std::function<void()>& submission);

    const int maxThreads_;
    // lock_ guards everything below; never held while a submission runs.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Pending> pending_;
    std::vector<Outcome> outcomes_;  // by submission index
    int idleThreads_ = 0;
    int liveThreads_ = 0;  // shared threads
    int ownThreads_ = 0;   // own-thread submissions still running
    bool stopping_ = false;
    std::vector<base::unique_handle> threads_;  // every shared thread started, in start order
};

}  // namespace uninstall
