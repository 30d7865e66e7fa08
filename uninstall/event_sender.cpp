#include "uninstall/event_sender.h"

#include <process.h>

#include <chrono>

namespace uninstall {

namespace {
// How long an idle thread waits for more work before it ends.
constexpr auto kIdleLinger = std::chrono::milliseconds(2000);
}  // namespace

EventSender::EventSender(int maxThreads) : maxThreads_(maxThreads > 0 ? maxThreads : 1) {}

EventSender::~EventSender() {
    std::unique_lock<std::mutex> guard(lock_);
    stopping_ = true;
    finished_.notify_all();
    finished_.wait(guard, [this] { return liveThreads_ == 0; });
}

void EventSender::Submit(std::function<void()> submission) {
    bool startThread = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.push_back({done_.size(), std::move(submission)});
        done_.push_back(0);
        startThread = idleThreads_ == 0 && liveThreads_ < maxThreads_;
        if (startThread) ++liveThreads_;
    }
    finished_.notify_all();
    if (!startThread) return;
    // Thread: event sender; takes queued submissions until none is left.
    const uintptr_t thread = _beginthreadex(nullptr, 0, &EventSender::ThreadMain, this, 0, nullptr);
    std::lock_guard<std::mutex> guard(lock_);
    if (thread != 0) {
        threads_.emplace_back(reinterpret_cast<HANDLE>(thread));
    } else {
        --liveThreads_;  // a running thread (if any) still drains the queue
        if (liveThreads_ == 0) {
            // No thread at all: run here rather than lose the event.
            while (!pending_.empty()) {
                Pending next = std::move(pending_.front());
                pending_.pop_front();
                lock_.unlock();
                try {
                    next.submission();
                } catch (...) {
                }
                lock_.lock();
                done_[next.index] = 1;
            }
            finished_.notify_all();
        }
    }
}

unsigned __stdcall EventSender::ThreadMain(void* self) {
    static_cast<EventSender*>(self)->RunPending();
    return 0;
}

void EventSender::RunPending() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (pending_.empty()) {
            ++idleThreads_;
            const bool more =
                finished_.wait_for(guard, kIdleLinger, [this] { return stopping_ || !pending_.empty(); }) &&
                !pending_.empty();
            --idleThreads_;
            if (!more) break;
        }
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        guard.unlock();
        try {
            next.submission();
        } catch (...) {
            // A failed submission is dropped like an unanswered one.
        }
        guard.lock();
        done_[next.index] = 1;
        finished_.notify_all();
    }
    --liveThreads_;
    finished_.notify_all();  // a destructor may be waiting for the last thread
}

void EventSender::WaitAll(DWORD timeoutPerEventMs) {
    std::unique_lock<std::mutex> guard(lock_);
    const size_t count = done_.size();
    for (size_t i = 0; i < count; ++i) {
        finished_.wait_for(guard, std::chrono::milliseconds(timeoutPerEventMs), [&] { return done_[i] != 0; });
    }
}

size_t EventSender::SubmittedCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return done_.size();
}

size_t EventSender::ThreadCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return threads_.size();
}

}  // namespace uninstall
