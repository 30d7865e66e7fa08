// Waits of the test support: a condition is asked until it holds or the
// deadline has passed, and once more at the deadline.
#include "tests/support/test_wait.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/file_io.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::WaitUntil;
using testing_support::WaitUntilGone;

TEST(WaitUntil, AConditionThatHoldsIsAskedOnceAndNeverWaitedFor) {
    int asked = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            ++asked;
            return true;
        },
        0));
    EXPECT_EQ(asked, 1);
}

TEST(WaitUntil, AsksUntilTheConditionHolds) {
    int asked = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++asked == 3; }, 60000, 1));
    EXPECT_EQ(asked, 3);
}

TEST(WaitUntil, GivesUpAfterTheDeadlineHavingAskedOnceMoreAtIt) {
    int asked = 0;
    ULONGLONG lastAsked = 0;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(WaitUntil(
        [&] {
            ++asked;
            lastAsked = ::GetTickCount64();
            return false;
        },
        200, 20));
    EXPECT_GE(lastAsked - start, 200u);
    EXPECT_GE(asked, 2);
}

TEST(WaitUntilGone, SeesAFileAnotherThreadDeletes) {
    testing_support::ScratchDir scratch(L"wait");
    const std::wstring path = scratch / L"doomed.txt";
    ASSERT_TRUE(base::WriteWholeFile(path, "x"));
    std::thread remover([&] { ::DeleteFileW(path.c_str()); });
    EXPECT_TRUE(WaitUntilGone(path, 60000));
    remover.join();
}

TEST(WaitUntilGone, IsFalseForAFileThatStays) {
    testing_support::ScratchDir scratch(L"wait");
    const std::wstring path = scratch / L"stays.txt";
    ASSERT_TRUE(base::WriteWholeFile(path, "x"));
    EXPECT_FALSE(WaitUntilGone(path, 100));
    EXPECT_TRUE(testing_support::FileExists(path));
}

}  // namespace
