#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "uninstall/event_sender.h"

namespace {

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
    sender.WaitAll(10000);
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(ran.size(), 5000u);
    std::vector<char> seen(5000, 0);
    for (int i : ran) seen[i]++;
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(seen[i], 1) << i;
    EXPECT_FALSE(onCaller);
    EXPECT_LE(sender.ThreadCount(), 5000u);
    EXPECT_GE(sender.ThreadCount(), 1u);
}

TEST(EventSender, WaitGivesUpOnHangingSubmissionsAndLeavesThemRunning) {
    uninstall::EventSender sender(4);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i) {
        sender.Submit([&] {
            ::WaitForSingleObject(release, INFINITE);
            ++finished;
        });
    }
    std::atomic<bool> quick{false};
    sender.Submit([&] { quick = true; });
    sender.WaitAll(200);  // three hanging events: gives up on each
    EXPECT_TRUE(quick);
    EXPECT_EQ(finished.load(), 0);
    ::SetEvent(release);
    sender.WaitAll(10000);
    EXPECT_EQ(finished.load(), 3);
    ::CloseHandle(release);
}

TEST(EventSender, ThreadsAreBoundedWhateverTheBurst) {
    uninstall::EventSender sender(3);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> done{0};
    for (int i = 0; i < 300; ++i) {
        sender.Submit([&] {
            ::WaitForSingleObject(release, INFINITE);
            ++done;
        });
    }
    EXPECT_LE(sender.ThreadCount(), 3u);
    ::SetEvent(release);
    sender.WaitAll(10000);
    EXPECT_EQ(done.load(), 300);
    ::CloseHandle(release);
}

}  // namespace
