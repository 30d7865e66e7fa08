#include "base/mouse_capture.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "base/window_subclass.h"

namespace {

base::unique_hwnd MakeWindow() {
    return base::unique_hwnd(::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                               ::GetModuleHandleW(nullptr), nullptr));
}

class MouseCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeWindow();
        other = MakeWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(other);
    }
    void TearDown() override {
        if (::GetCapture() != nullptr) ::ReleaseCapture();
    }
    base::unique_hwnd window;
    base::unique_hwnd other;
};

TEST_F(MouseCaptureTest, HoldsTheMouseUntilTheOwnerGoes) {
    {
        const base::ScopedMouseCapture capture(window.get());
        EXPECT_TRUE(capture);
        EXPECT_EQ(::GetCapture(), window.get());
    }
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(MouseCaptureTest, ReleasesNothingOfAWindowThatTookTheMouseSince) {
    base::ScopedMouseCapture capture(window.get());
    ::SetCapture(other.get());
    capture.reset();
    EXPECT_FALSE(capture);
    EXPECT_EQ(::GetCapture(), other.get());
}

TEST_F(MouseCaptureTest, MovingHandsOverTheRelease) {
    base::ScopedMouseCapture kept;
    {
        base::ScopedMouseCapture made(window.get());
        kept = std::move(made);
        EXPECT_FALSE(made);
    }
    EXPECT_EQ(::GetCapture(), window.get()) << "the moved-from owner released the mouse";
    kept.reset();
    EXPECT_EQ(::GetCapture(), nullptr);
}

// What the window hears of the release, and whether its owner still said it
// held the mouse then.
struct CaptureWatch {
    base::ScopedMouseCapture* capture = nullptr;
    int changes = 0;
    bool heldWhenTold = false;
};

LRESULT CALLBACK WatchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* watch = base::ScopedWindowSubclass::ContextOf<CaptureWatch>(window);
    if (message == WM_CAPTURECHANGED && watch != nullptr) {
        ++watch->changes;
        watch->heldWhenTold = static_cast<bool>(*watch->capture);
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(MouseCaptureTest, TheOwnerIsEmptyWhenTheWindowHearsOfTheRelease) {
    base::ScopedMouseCapture capture(window.get());
    CaptureWatch watch;
    watch.capture = &capture;
    const base::ScopedWindowSubclass subclass(window.get(), &WatchingProcedure, &watch);
    ASSERT_TRUE(subclass);
    capture.reset();
    EXPECT_EQ(watch.changes, 1);
    EXPECT_FALSE(watch.heldWhenTold);
}

}  // namespace
