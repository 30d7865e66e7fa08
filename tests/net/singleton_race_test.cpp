// The client's first GetInstance calls race in a fresh process: a child run
// of this test program, because the client is created once per process.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/data_send.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"

namespace {

constexpr wchar_t kChildVariable[] = L"UNINST_NET_SINGLETON_CHILD";
constexpr int kRacers = 8;

std::atomic<int> deliveredTo[kRacers];

template <int Racer>
void Deliver(void*, void*, void*) {
    ++deliveredTo[Racer];
}

template <int... Racer>
std::vector<std::vector<DataSendCallback>> MakeTables(std::integer_sequence<int, Racer...>) {
    return {{&Deliver<Racer>, nullptr}...};
}

TEST(SingletonRace, ConcurrentFirstCallsCreateOneClientWithOneWholeTable) {
    if (testing_support::EnvironmentValue(kChildVariable).empty()) {
        testing_support::ScopedEnvironment child(kChildVariable, L"1");
        const auto started = testing_support::StartProcess(
            testing_support::SelfPath(), L"--gtest_filter=SingletonRace.ConcurrentFirstCallsCreateOneClientWithOneWholeTable");
        ASSERT_TRUE(started.process);
        EXPECT_EQ(0u, testing_support::WaitForExit(started, 60000));  // the child's own checks passed
        return;
    }

    // In the child: no client exists yet.
    const auto tables = MakeTables(std::make_integer_sequence<int, kRacers>());
    std::vector<IDataSendUser*> seen(kRacers, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < kRacers; ++i) {
        racers.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kRacers) {
            }
            seen[i] = IDataSendUser::GetInstance(tables[i].data());
        });
    }
    for (auto& racer : racers) racer.join();
    const std::set<IDataSendUser*> distinct(seen.begin(), seen.end());
    ASSERT_EQ(1u, distinct.size());
    ASSERT_NE(nullptr, *distinct.begin());

    // Every result goes to the one table that won, whichever call brought it.
    testing_support::HttpTestServer server;
    for (int i = 0; i < kRacers; ++i) DataSend("", server.Url("/race").c_str(), tables[i].data(), 0, 0, "", 0, "");
    int total = 0;
    testing_support::WaitUntil(
        [&] {
            total = 0;
            for (const auto& count : deliveredTo) total += count.load();
            return total >= kRacers;
        },
        20000, 10);
    EXPECT_EQ(kRacers, total);
    int tablesUsed = 0;
    for (const auto& count : deliveredTo) tablesUsed += count.load() > 0 ? 1 : 0;
    EXPECT_EQ(1, tablesUsed);
}

}  // namespace
