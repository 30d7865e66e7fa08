// The pieces of one search done at the same time: each waits for the other,
// which only works when they run at once; a failure in one comes back to the
// caller after every piece has ended.
#include "machine/parallel_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "base/unique_handle.h"

namespace {

TEST(ParallelWork, ThePiecesRunAtOnce) {
    const base::unique_handle firstStarted(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const base::unique_handle secondStarted(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(firstStarted && secondStarted);
    // Run one after the other, the first would wait out its time for the second.
    std::atomic<bool> firstSawSecond{false};
    std::atomic<bool> secondSawFirst{false};
    machine::RunTogether({[&] {
                              ::SetEvent(firstStarted.get());
                              firstSawSecond = ::WaitForSingleObject(secondStarted.get(), 10000) == WAIT_OBJECT_0;
                          },
                          [&] {
                              ::SetEvent(secondStarted.get());
                              secondSawFirst = ::WaitForSingleObject(firstStarted.get(), 10000) == WAIT_OBJECT_0;
                          }});
    EXPECT_TRUE(firstSawSecond);
    EXPECT_TRUE(secondSawFirst);
}

TEST(ParallelWork, AFailureIsThrownAfterEveryPieceHasEnded) {
    std::atomic<int> ended{0};
    const auto work = [&] { ++ended; };
    EXPECT_THROW(machine::RunTogether({work, [] { throw std::runtime_error("out of memory"); }, work, work}),
                 std::runtime_error);
    EXPECT_EQ(ended, 3);
    EXPECT_NO_THROW(machine::RunTogether({}));
}

}  // namespace
