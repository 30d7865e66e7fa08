#include "base/window_subclass.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"

namespace {

constexpr UINT kProbe = WM_APP + 7;

struct Counter {
    int seen = 0;
};

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* counter = base::ScopedWindowSubclass::ContextOf<Counter>(window);
    if (message == kProbe && counter != nullptr) ++counter->seen;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

base::unique_hwnd MakeEdit() {
    return base::unique_hwnd(::CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                               ::GetModuleHandleW(nullptr), nullptr));
}

WNDPROC ProcedureOf(HWND window) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)); }

TEST(ScopedWindowSubclass, RoutesMessagesThroughTheNewProcedureWhileItLives) {
    const base::unique_hwnd edit = MakeEdit();
    ASSERT_TRUE(edit);
    const WNDPROC own = ProcedureOf(edit.get());
    Counter counter;
    {
        const base::ScopedWindowSubclass subclass(edit.get(), &CountingProcedure, &counter);
        ASSERT_TRUE(subclass);
        EXPECT_EQ(subclass.previous(), own);
        EXPECT_EQ(base::ScopedWindowSubclass::ContextOf<Counter>(edit.get()), &counter);
        ::SendMessageW(edit.get(), kProbe, 0, 0);
        EXPECT_EQ(counter.seen, 1);
    }
    EXPECT_EQ(ProcedureOf(edit.get()), own) << "the window's own procedure is back";
    EXPECT_EQ(base::ScopedWindowSubclass::ContextOf<Counter>(edit.get()), nullptr);
    ::SendMessageW(edit.get(), kProbe, 0, 0);
    EXPECT_EQ(counter.seen, 1);
}

TEST(ScopedWindowSubclass, MovingHandsOverTheRestoreAndResetRestoresOnce) {
    const base::unique_hwnd edit = MakeEdit();
    ASSERT_TRUE(edit);
    const WNDPROC own = ProcedureOf(edit.get());
    Counter counter;
    base::ScopedWindowSubclass kept;
    {
        base::ScopedWindowSubclass made(edit.get(), &CountingProcedure, &counter);
        kept = std::move(made);
        EXPECT_FALSE(made);
    }
    EXPECT_EQ(ProcedureOf(edit.get()), &CountingProcedure) << "the moved-from owner restored nothing";
    kept.reset();
    EXPECT_FALSE(kept);
    EXPECT_EQ(ProcedureOf(edit.get()), own);
    kept.reset();
    EXPECT_EQ(ProcedureOf(edit.get()), own);
}

}  // namespace
