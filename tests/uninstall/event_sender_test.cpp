#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "base/unique_handle.h"
#include "uninstall/event_sender.h"

namespace {

using uninstall::CallerFallback;
using uninstall::EventLane;

// A manual-reset event the test sets when the submissions may go on.
class Gate {
public:
    Gate() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    void Open() { ::SetEvent(event_.get()); }
    bool WaitOpen(DWORD timeoutMs) const { return ::WaitForSingleObject(event_.get(), timeoutMs) == WAIT_OBJECT_0; }

private:
    base::unique_handle event_;
};

TEST(EventSender, RunsEverySubmissionOnceOnFewThreadsAndNeverOnTheCaller) {
    uninstall::EventSender sender(4);
    std::mutex lock;
    std::vector<int> ran;
    std::atomic<bool> onCaller{false};
    const DWORD caller = ::GetCurrentThreadId();
    for (int i = 0; i < 5000; ++i) {
        sender.Submit([&, i] {
            if (::GetCurrentThreadId() == caller) onCaller = true;
            std::lock_guard<std::mutex> guard(lock);
            ran.push_back(i);
        });
    }
    sender.WaitAll(60000);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(ran.size(), 5000u);
    std::vector<char> seen(5000, 0);
    for (int i : ran) seen[i]++;
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(seen[i], 1) << i;
    EXPECT_FALSE(onCaller);
    // At most the four threads it was given, however many submissions.
    EXPECT_LE(sender.ThreadCount(), 4u);
    EXPECT_GE(sender.ThreadCount(), 1u);
}

TEST(EventSender, HangingSubmissionsCostTheWaitOneDeadlineInAllAndGoOnRunning) {
    constexpr DWORD kDeadlineMs = 2000;
    uninstall::EventSender sender(4);
    Gate release;
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i) {
        sender.Submit([&] {
            release.WaitOpen(INFINITE);
            ++finished;
        });
    }
    std::atomic<bool> quick{false};
    sender.Submit([&] { quick = true; });
    const DWORD start = ::GetTickCount();
    sender.WaitAll(kDeadlineMs);
    const DWORD waited = ::GetTickCount() - start;
    EXPECT_TRUE(quick);
    EXPECT_EQ(finished.load(), 0);
    EXPECT_GE(waited + 50, kDeadlineMs);  // GetTickCount's granularity
    // A wait per hanging submission would have taken three deadlines.
    EXPECT_LT(waited, 2 * kDeadlineMs) << waited << " ms";
    release.Open();
    sender.WaitAll(60000);
    EXPECT_EQ(finished.load(), 3);
}

TEST(EventSender, SubmissionsStillQueuedAtTheDeadlineAreDropped) {
    uninstall::EventSender sender(1);
    Gate release;
    std::atomic<int> queuedRan{0};
    sender.Submit([&] { release.WaitOpen(INFINITE); });
    for (int i = 0; i < 5; ++i) sender.Submit([&] { ++queuedRan; });
    sender.WaitAll(300);
    release.Open();
    // First in, first out: had the five stayed queued, they would run before this one.
    std::atomic<bool> later{false};
    sender.Submit([&] { later = true; });
    sender.WaitAll(60000);
    EXPECT_TRUE(later);
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_EQ(sender.SubmittedCount(), 7u);
}

TEST(EventSender, AnOwnThreadSubmissionRunsAtOnceWhileEverySharedThreadHangsAndManyWait) {
    uninstall::EventSender sender(2);
    Gate release;
    for (int i = 0; i < 50; ++i) sender.Submit([&] { release.WaitOpen(INFINITE); });
    Gate ran;
    sender.Submit([&] { ran.Open(); }, EventLane::OwnThread);
    EXPECT_TRUE(ran.WaitOpen(30000)) << "the submission waited behind the queue";
    EXPECT_LE(sender.ThreadCount(), 2u);
    release.Open();
    sender.WaitAll(60000);
}

TEST(EventSender, TheWaitIncludesOwnThreadSubmissions) {
    uninstall::EventSender sender;
    Gate never;
    std::atomic<bool> done{false};
    sender.Submit(
        [&] {
            never.WaitOpen(300);  // a submission that takes a while
            done = true;
        },
        EventLane::OwnThread);
    sender.WaitAll(60000);
    EXPECT_TRUE(done);
}

// The threads of this process, Wine's own included.
size_t ThreadsOfThisProcess() {
    const base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    size_t count = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
    }
    return count;
}

// Before the first test has started a thread.
const size_t threadsAtStart = ThreadsOfThisProcess();

DWORD WINAPI DoNothing(void*) { return 0; }

// Reserves the free address space of the process, so that no thread can get
// a stack, until it goes out of scope.
//
// A thread that ends frees stack space (under Wine, the stack of the thread
// that ended before it), so the threads of earlier tests must be gone first,
// and each thread that could still be started is held, suspended, until the
// end: when the last try fails, no room for a stack is left.
class AddressSpaceFilled {
public:
    AddressSpaceFilled() {
        blocks_.reserve(8192);  // no heap to grow into once the space is taken
        held_.reserve(64);
        const DWORD deadline = ::GetTickCount() + 30000;
        while (ThreadsOfThisProcess() > threadsAtStart && ::GetTickCount() < deadline) ::Sleep(10);
        for (;;) {
            Reserve();
            base::unique_handle held(::CreateThread(nullptr, 0, &DoNothing, nullptr, CREATE_SUSPENDED, nullptr));
            if (!held) break;
            held_.push_back(std::move(held));
        }
    }
    ~AddressSpaceFilled() {
        for (void* block : blocks_) ::VirtualFree(block, 0, MEM_RELEASE);
        for (const base::unique_handle& thread : held_) {
            ::ResumeThread(thread.get());
            ::WaitForSingleObject(thread.get(), INFINITE);
        }
    }

private:
    void Reserve() {
        for (SIZE_T size = 64u << 20; size >= 64u << 10; size /= 2) {
            while (void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) blocks_.push_back(block);
        }
    }

    std::vector<void*> blocks_;
    std::vector<base::unique_handle> held_;
};

struct NoThreadCase {
    const char* name;
    EventLane lane;
    CallerFallback fallback;
    bool runsOnCaller;
};

class EventSenderWithoutThreads : public ::testing::TestWithParam<NoThreadCase> {};

TEST_P(EventSenderWithoutThreads, RunsOnTheCallerOnlyWhenAllowedAndOtherwiseOnTheNextThread) {
    uninstall::EventSender sender;
    std::atomic<DWORD> ranOn{0};
    {
        AddressSpaceFilled filled;
        sender.Submit([&] { ranOn = ::GetCurrentThreadId(); }, GetParam().lane, GetParam().fallback);
        if (GetParam().runsOnCaller) {
            EXPECT_EQ(ranOn.load(), ::GetCurrentThreadId());
        } else {
            EXPECT_EQ(ranOn.load(), 0u) << "ran although no thread could be started";
        }
    }
    // With room for a thread again, the wait starts one for what is queued.
    sender.WaitAll(60000);
    EXPECT_NE(ranOn.load(), 0u);
    if (!GetParam().runsOnCaller) {
        EXPECT_NE(ranOn.load(), ::GetCurrentThreadId());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventSenderWithoutThreads,
    ::testing::Values(NoThreadCase{"SharedAllowed", EventLane::Shared, CallerFallback::Allowed, true},
                      NoThreadCase{"SharedNever", EventLane::Shared, CallerFallback::Never, false},
                      NoThreadCase{"OwnThreadAllowed", EventLane::OwnThread, CallerFallback::Allowed, true},
                      NoThreadCase{"OwnThreadNever", EventLane::OwnThread, CallerFallback::Never, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventSender, ThreadsAreBoundedWhateverTheBurst) {
    uninstall::EventSender sender(3);
    Gate release;
    std::atomic<int> done{0};
    for (int i = 0; i < 300; ++i) {
        sender.Submit([&] {
            release.WaitOpen(INFINITE);
            ++done;
        });
    }
    EXPECT_LE(sender.ThreadCount(), 3u);
    release.Open();
    sender.WaitAll(60000);
    EXPECT_EQ(done.load(), 300);
}

}  // namespace
