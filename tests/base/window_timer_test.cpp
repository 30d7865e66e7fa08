#include "base/window_timer.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "tests/support/test_wait.h"

namespace {

constexpr UINT_PTR kId = 41;
constexpr UINT_PTR kOtherId = 42;
constexpr UINT kSoon = 10;
constexpr UINT kNever = 600000;

base::unique_hwnd MakeWindow() {
    return base::unique_hwnd(
        ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

// True once a WM_TIMER of that id has come for the window.
bool TimerArrives(HWND window, UINT_PTR id) {
    return testing_support::WaitUntil(
        [&] {
            MSG message;
            bool arrived = false;
            while (::PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) arrived |= message.wParam == id;
            return arrived;
        },
        5000, 5);
}

// KillTimer fails for a timer the window does not have; a running one is
// stopped by asking, so this is the last look at it.
bool StillRunning(HWND window, UINT_PTR id) { return ::KillTimer(window, id) != FALSE; }

TEST(ScopedWindowTimer, FiresWhileOwnedAndIsKilledWithTheOwner) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    {
        const base::ScopedWindowTimer timer(window.get(), kId, kSoon);
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer.id(), kId);
        EXPECT_TRUE(TimerArrives(window.get(), kId));
    }
    EXPECT_FALSE(StillRunning(window.get(), kId));
}

TEST(ScopedWindowTimer, ResetKillsAndNoWindowMakesNoTimer) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowTimer timer(window.get(), kId, kNever);
    ASSERT_TRUE(timer);
    timer.reset();
    EXPECT_FALSE(timer);
    EXPECT_FALSE(StillRunning(window.get(), kId));
    EXPECT_FALSE(base::ScopedWindowTimer(nullptr, kId, kSoon));
}

TEST(ScopedWindowTimer, AnOwnerOfTheSameTimerTakingItOverLeavesItRunning) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowTimer timer(window.get(), kId, kNever);
    // Re-armed sooner, as a new hover restarts a tooltip's delay.
    timer = base::ScopedWindowTimer(window.get(), kId, kSoon);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(TimerArrives(window.get(), kId));
    timer.reset();
    EXPECT_FALSE(StillRunning(window.get(), kId));
}

TEST(ScopedWindowTimer, AnOwnerGivenAnotherTimerKillsItsOwn) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowTimer timer(window.get(), kId, kNever);
    timer = base::ScopedWindowTimer(window.get(), kOtherId, kNever);
    EXPECT_EQ(timer.id(), kOtherId);
    EXPECT_FALSE(StillRunning(window.get(), kId));
    timer = base::ScopedWindowTimer();
    EXPECT_FALSE(StillRunning(window.get(), kOtherId));
}

TEST(ScopedWindowTimer, MovingHandsOverTheKill) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowTimer kept;
    {
        base::ScopedWindowTimer made(window.get(), kId, kSoon);
        kept = std::move(made);
        EXPECT_FALSE(made);
    }
    EXPECT_TRUE(TimerArrives(window.get(), kId)) << "the moved-from owner killed the timer";
    kept.reset();
    EXPECT_FALSE(StillRunning(window.get(), kId));
}

}  // namespace
