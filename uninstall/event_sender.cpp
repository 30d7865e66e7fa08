#include "uninstall/event_sender.h"

#include <process.h>

#include <chrono>
#include <memory>

namespace uninstall {

namespace {
// How long an idle shared thread waits for more work before it ends.
constexpr auto kIdleLinger = std::chrono::milliseconds(2000);
}  // namespace

EventSender::EventSender(int maxThreads) : maxThreads_(maxThreads > 0 ? maxThreads : 1) {}

EventSender::~EventSender() {
    std::unique_lock<std::mutex> guard(lock_);
    stopping_ = true;
    changed_.notify_all();
    changed_.wait(guard, [this] { return liveThreads_ == 0 && ownThreads_ == 0; });
}

void EventSender::Submit(std::function<void()> submission, EventLane lane, CallerFallback fallback) {
    std::unique_lock<std::mutex> guard(lock_);
    Pending next{outcomes_.size(), std::move(submission)};
    outcomes_.push_back(Outcome::Open);
    if (lane == EventLane::OwnThread) {
        ++ownThreads_;
        guard.unlock();
        if (StartOwnThread(next)) return;
        guard.lock();
        --ownThreads_;
        pending_.push_front(std::move(next));  // still ahead of every file report
    } else {
        pending_.push_back(std::move(next));
    }
    changed_.notify_all();  // an idle shared thread takes it
    if (StartSharedThreadIfNeeded(guard)) return;
    // No thread could be started. One still running drains the queue; with
    // none at all the caller runs it rather than lose the event, unless the
    // caller must never block on a submission.
    if (liveThreads_ == 0 && fallback == CallerFallback::Allowed) RunQueuedHere(guard);
}

bool EventSender::StartOwnThread(Pending& pending) {
    auto job = std::make_unique<OwnThreadJob>(OwnThreadJob{this, std::move(pending)});
    // Thread: one uninstall event's submission; ends after it.
    const uintptr_t thread = _beginthreadex(nullptr, 0, &EventSender::OwnThreadMain, job.get(), 0, nullptr);
    if (thread == 0) {
        pending = std::move(job->pending);
        return false;
    }
    job.release();  // the thread owns it now
    base::unique_handle detached(reinterpret_cast<HANDLE>(thread));
    return true;
}

bool EventSender::StartSharedThreadIfNeeded(std::unique_lock<std::mutex>& guard) {
    if (pending_.empty() || idleThreads_ > 0 || liveThreads_ >= maxThreads_) return true;
    ++liveThreads_;
    guard.unlock();
    // Thread: event sender; takes queued submissions until none is left.
    const uintptr_t thread = _beginthreadex(nullptr, 0, &EventSender::SharedThreadMain, this, 0, nullptr);
    guard.lock();
    if (thread != 0) {
        threads_.emplace_back(reinterpret_cast<HANDLE>(thread));
        return true;
    }
    --liveThreads_;
    changed_.notify_all();
    return false;
}

void EventSender::RunGuarded(const std::function<void()>& submission) {
    try {
        submission();
    } catch (...) {
        // A failed submission is dropped like an unanswered one.
    }
}

void EventSender::RunFront(std::unique_lock<std::mutex>& guard) {
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    guard.unlock();
    RunGuarded(next.submission);
    guard.lock();
    outcomes_[next.index] = Outcome::Finished;
    changed_.notify_all();
}

void EventSender::RunQueuedHere(std::unique_lock<std::mutex>& guard) {
    while (!pending_.empty()) RunFront(guard);
}

unsigned __stdcall EventSender::OwnThreadMain(void* argument) {
    std::unique_ptr<OwnThreadJob> job(static_cast<OwnThreadJob*>(argument));
    EventSender& sender = *job->sender;
    RunGuarded(job->pending.submission);
    std::lock_guard<std::mutex> guard(sender.lock_);
    sender.outcomes_[job->pending.index] = Outcome::Finished;
    --sender.ownThreads_;
    sender.changed_.notify_all();
    return 0;
}

unsigned __stdcall EventSender::SharedThreadMain(void* self) {
    static_cast<EventSender*>(self)->RunPending();
    return 0;
}

void EventSender::RunPending() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (pending_.empty()) {
            ++idleThreads_;
            const bool more =
                changed_.wait_for(guard, kIdleLinger, [this] { return stopping_ || !pending_.empty(); }) &&
                !pending_.empty();
            --idleThreads_;
            if (!more) break;
        }
        RunFront(guard);
    }
    --liveThreads_;
    changed_.notify_all();  // a destructor may be waiting for the last thread
}

void EventSender::WaitAll(DWORD deadlineMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    std::unique_lock<std::mutex> guard(lock_);
    const size_t count = outcomes_.size();
    if (liveThreads_ == 0) StartSharedThreadIfNeeded(guard);  // a queue whose thread could not be started
    size_t settled = 0;  // every submission before this index has finished or was dropped
    changed_.wait_until(guard, deadline, [&] {
        while (settled < count && outcomes_[settled] != Outcome::Open) ++settled;
        return settled == count;
    });
    for (const Pending& dropped : pending_) outcomes_[dropped.index] = Outcome::Dropped;
    pending_.clear();
}

size_t EventSender::SubmittedCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return outcomes_.size();
}

size_t EventSender::ThreadCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_.size();
}

}  // namespace uninstall
