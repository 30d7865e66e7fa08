#include "base/window_property.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"

namespace {

constexpr wchar_t kName[] = L"owner.test";
const HANDLE kValue = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(5));

base::unique_hwnd MakeWindow() {
    return base::unique_hwnd(
        ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr));
}

TEST(ScopedWindowProperty, TheValueIsReadableUntilTheOwnerGoes) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    {
        const base::ScopedWindowProperty property(window.get(), kName);
        EXPECT_EQ(::GetPropW(window.get(), kName), nullptr) << "nothing is set before Set";
        ASSERT_TRUE(property.Set(kValue));
        EXPECT_EQ(::GetPropW(window.get(), kName), kValue);
    }
    EXPECT_EQ(::GetPropW(window.get(), kName), nullptr);
}

TEST(ScopedWindowProperty, ResetRemovesAndAnEmptyOwnerSetsNothing) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowProperty property(window.get(), kName);
    ASSERT_TRUE(property.Set(kValue));
    property.reset();
    EXPECT_FALSE(property);
    EXPECT_EQ(::GetPropW(window.get(), kName), nullptr);
    EXPECT_FALSE(property.Set(kValue));
    EXPECT_EQ(::GetPropW(window.get(), kName), nullptr);
}

TEST(ScopedWindowProperty, MovingHandsOverTheRemoval) {
    const base::unique_hwnd window = MakeWindow();
    ASSERT_TRUE(window);
    base::ScopedWindowProperty kept;
    {
        base::ScopedWindowProperty made(window.get(), kName);
        ASSERT_TRUE(made.Set(kValue));
        kept = std::move(made);
        EXPECT_FALSE(made);
    }
    EXPECT_EQ(::GetPropW(window.get(), kName), kValue) << "the moved-from owner removed the property";
    kept.reset();
    EXPECT_EQ(::GetPropW(window.get(), kName), nullptr);
}

}  // namespace
