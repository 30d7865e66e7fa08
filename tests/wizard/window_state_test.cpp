// The wizard's published state: what a program outside the window reads.
#include "wizard/window_state.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"

namespace {

int Property(HWND window, const wchar_t* name) {
    // A property that was not set reads as a null handle and so comes back as 0; a published
    // number is carried in the handle value itself.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(window, name)));
}

TEST(WindowState, PageAndSurveyOutcomeAreReadableUnderTheirNamesUntilRemoved) {
    const base::unique_hwnd window(
        ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    EXPECT_EQ(Property(window.get(), L"uninst.page"), 0);
    EXPECT_EQ(Property(window.get(), L"uninst.survey"), 0) << "an outcome before the survey request had one";

    // Declared after the window and so destroyed before it, while the handle it was given is still
    // valid.
    wizard::PublishedState published(window.get());
    published.PublishPage(1);
    published.PublishPage(3);
    // The second page replaces the first under the same name: 1, then 3, reads as 3.
    EXPECT_EQ(Property(window.get(), L"uninst.page"), 3);
    published.PublishSurveyOutcome(wizard::SurveyOutcome::kNoQuestionnaire);
    EXPECT_EQ(Property(window.get(), L"uninst.survey"), 1);
    published.PublishSurveyOutcome(wizard::SurveyOutcome::kQuestionnaire);
    EXPECT_EQ(Property(window.get(), L"uninst.survey"), 2);

    published.reset();
    EXPECT_EQ(::GetPropW(window.get(), L"uninst.page"), nullptr);
    EXPECT_EQ(::GetPropW(window.get(), L"uninst.survey"), nullptr);
}

TEST(WindowState, DroppingThePublishedStateRemovesIt) {
    const base::unique_hwnd window(
        ::CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    {
        // The inner braces end the published state's life while the window still exists, so the
        // lookups after them test its destructor and not the destruction of the window.
        const wizard::PublishedState published(window.get());
        published.PublishPage(2);
        published.PublishSurveyOutcome(wizard::SurveyOutcome::kQuestionnaire);
        EXPECT_EQ(Property(window.get(), L"uninst.page"), 2);
    }
    EXPECT_EQ(::GetPropW(window.get(), L"uninst.page"), nullptr);
    EXPECT_EQ(::GetPropW(window.get(), L"uninst.survey"), nullptr);
}

}  // namespace
