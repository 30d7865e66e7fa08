/*
 * Drives the hand-over of uninstall progress from a worker to the page, which here is a recorder
 * behind a HandoverWindow. The worker side calls OnFileReached for each percentage and closes with
 * OnUninstallDone, while the test's own thread pumps messages until the end has arrived. The
 * recorded values must keep their order, with neighbouring repeats merged and nothing shown after
 * the outcome. Wake-up messages are counted too, since they must not pile up behind one another.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/engine_test_support.h"
#include "uninstall/file_removal.h"
#include "uninstall/progress_handover.h"

namespace {

using testing_support::HandoverWindow;

struct HandoverCase {
    const char* name;
    std::vector<int> published;  // what the worker hands over, in order
    std::vector<int> applied;    // what the page must show, in order
};

// The counter stops one short of the number of files, so 100 is never published: 4 files give 0,
// 25, 50 and 75.
std::vector<int> PercentsOfFiles(int files) {
    std::vector<int> percents;
    for (int counter = 0; counter < files; ++counter) percents.push_back(uninstall::ProgressPercent(counter, files));
    return percents;
}

// The upper end is left out, so Range(0, 100) ends at 99.
std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int value = from; value < to; ++value) values.push_back(value);
    return values;
}

class ProgressHandoverTest : public ::testing::TestWithParam<HandoverCase> {};

TEST_P(ProgressHandoverTest, EveryNewValueAndTheSwitchArriveInOrderWithOneWakeUpAtATime) {
    const HandoverCase& c = GetParam();
    HandoverWindow window;
    ASSERT_TRUE(window.Made()) << "the hand-over window could not be made, error " << window.CreateError();
    // The thread holds references to window and c, so it must be joined before either goes away.
    // The ASSERT that can leave the test early stands after the join, since destroying a thread
    // that is still joinable ends the process.
    std::thread worker([&window, &c] {
        for (int percent : c.published) window.Handover().OnFileReached(percent);
        window.Handover().OnUninstallDone(uninstall::UninstallOutcome::Finished);
    });
    window.PumpUntilFinished();
    worker.join();

    EXPECT_EQ(window.page.values, c.applied);
    // Stops here on a mismatch, so that back() below has a text to read.
    ASSERT_EQ(window.page.texts.size(), c.applied.size());
    if (!c.applied.empty()) {
        EXPECT_EQ(window.page.texts.back(), uninstall::PercentText(c.applied.back()));
    }
    EXPECT_EQ(window.page.finishedCalls, 1);
    EXPECT_FALSE(window.page.valueAfterFinish);
    EXPECT_EQ(window.wakeUpsWaitingBehindOne, 0);
    // At most one wake-up for each value shown and one for the switch: FourFiles allows 5. Fewer
    // are fine, as one wake-up may carry several values.
    EXPECT_LE(window.wakeUps, static_cast<int>(c.applied.size()) + 1);
    EXPECT_EQ(window.Handover().RefusedWakeUps(), 0u);
}

// In the last row 5, 5, 5, 7, 7, 5 becomes 5, 7, 5: the final 5 stays because the value before it
// differs. The row of distinct values has nothing to merge, so a single dropped value fails it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressHandoverTest,
    ::testing::Values(
        HandoverCase{"HundredThousandFilesShowEveryPercentOnce", PercentsOfFiles(100000), Range(0, 100)},
        HandoverCase{"HundredThousandDistinctValuesAllArrive", Range(0, 100000), Range(0, 100000)},
        HandoverCase{"FourFiles", PercentsOfFiles(4), {0, 25, 50, 75}},
        HandoverCase{"NoFileOnlyTheSwitch", {}, {}},
        HandoverCase{"OnlyRepeatsNextToEachOtherAreMerged", {5, 5, 5, 7, 7, 5}, {5, 7, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// All four calls are made before any message is pumped, so the late ones meet a switch that is
// still waiting to be delivered. The first outcome wins: neither 20 nor NothingRemoved may reach
// the page.
TEST(ProgressHandoverLifetimeTest, UpdatesAfterTheSwitchAreDropped) {
    HandoverWindow window;
    ASSERT_TRUE(window.Made()) << "the hand-over window could not be made, error " << window.CreateError();
    window.Handover().OnFileReached(10);
    window.Handover().OnUninstallDone(uninstall::UninstallOutcome::Finished);
    window.Handover().OnFileReached(20);
    window.Handover().OnUninstallDone(uninstall::UninstallOutcome::NothingRemoved);
    window.PumpUntilFinished();
    EXPECT_EQ(window.page.values, (std::vector<int>{10}));
    EXPECT_EQ(window.page.finishedCalls, 1);
    EXPECT_EQ(window.page.nothingRemovedCalls, 0);
}

// The other end: the page is told that nothing was removed, and never shows
// the finished page.
TEST(ProgressHandoverLifetimeTest, NothingRemovedArrivesInsteadOfTheFinishedPage) {
    HandoverWindow window;
    ASSERT_TRUE(window.Made()) << "the hand-over window could not be made, error " << window.CreateError();
    std::thread worker([&window] { window.Handover().OnUninstallDone(uninstall::UninstallOutcome::NothingRemoved); });
    window.PumpUntilFinished();
    worker.join();
    EXPECT_TRUE(window.page.values.empty());
    EXPECT_EQ(window.page.finishedCalls, 0);
    EXPECT_EQ(window.page.nothingRemovedCalls, 1);
}

}  // namespace
