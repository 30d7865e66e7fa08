// What a statistics reply far over its limit costs the 32-bit process: the
// uninstaller's three kinds of event, posted as its event threads post them,
// to a first server that streams 300 MB and a second that accepts. Memory
// must stay as with a normal reply and every event must still reach the
// second server. A program of its own, so that the peaks it reads are this
// test's.
#include <winsock2.h>  // before windows.h, for the adapter list
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "stats/uninstall_event.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr char kEventPath[] = "/launchersubmit/eventInfoSubmit";
constexpr char kAccepted[] = "{\"error\":0}";
constexpr std::size_t kMegabyte = 1024 * 1024;

struct Peaks {
    SIZE_T workingSet = 0;
    SIZE_T pagefile = 0;
};

Peaks ProcessPeaks() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return {};
    return {counters.PeakWorkingSetSize, counters.PeakPagefileUsage};
}

// Started, file not deleted and finished, as the event threads send them.
void SendTheUninstallEvents(const std::wstring& serverList) {
    const stats::EventRecord events[] = {
        stats::MakeEventRecord(stats::kEventStarted, nullptr, 0, nullptr),
        stats::MakeEventRecord(stats::kEventFileNotDeleted, nullptr, 0, "c:\\games\\g\\held.dat,in use"),
        stats::MakeEventRecord(stats::kEventFinished, "00000000000000000000", 0, nullptr),
    };
    for (const stats::EventRecord& event : events) stats::SubmitUninstallEvent(event, serverList, "123", "2.0");
}

std::vector<std::string> Codes(const HttpTestServer& server) {
    std::vector<std::string> codes;
    for (const auto& request : server.Requests()) codes.push_back(request.body.substr(0, request.body.find('&')));
    return codes;
}

const std::vector<std::string> kAllThree = {"code=12040000", "code=12990201", "code=12060000"};

TEST(StatisticsReplyMemory, ThreeHundredMegabyteReplyCountsAsNoReplyAndCostsNoMemory) {
    HttpTestServer first;
    HttpTestServer second;
    ASSERT_TRUE(first.Listening() && second.Listening());
    second.SetReply(HttpReply::Answer(200, kAccepted));
    testing_support::ScratchDir dir(L"reply-memory");
    const std::wstring serverList = dir / L"Serverlist.ini";
    ASSERT_TRUE(stats_test::WriteServerList(serverList,
                                            stats_test::EventSections({first.Url(kEventPath), second.Url(kEventPath)})));

    // The yardstick: a first server whose short reply refuses, so that both
    // servers see every event, as below.
    first.SetReply(HttpReply::Answer(200, "{\"error\":1}"));
    SendTheUninstallEvents(serverList);
    const Peaks normal = ProcessPeaks();
    ASSERT_NE(0u, normal.workingSet);
    EXPECT_EQ(kAllThree, Codes(first));
    ASSERT_EQ(kAllThree, Codes(second));

    // The acceptance mark at its start: read whole, it would be accepted.
    first.SetReply(HttpReply::Streamed("{\"error\":0,\"pad\":\"", 300 * kMegabyte, 'p', "\"}"));
    first.ClearRequests();
    second.ClearRequests();
    SendTheUninstallEvents(serverList);
    const Peaks huge = ProcessPeaks();

    std::printf("peak working set: %.1f MB with normal replies, %.1f MB with 300 MB replies\n",
                normal.workingSet / double(kMegabyte), huge.workingSet / double(kMegabyte));
    std::printf("peak pagefile usage: %.1f MB with normal replies, %.1f MB with 300 MB replies\n",
                normal.pagefile / double(kMegabyte), huge.pagefile / double(kMegabyte));
    EXPECT_LE(huge.workingSet, normal.workingSet + normal.workingSet / 10);
    EXPECT_LE(huge.pagefile, normal.pagefile + normal.pagefile / 10);
    EXPECT_EQ(kAllThree, Codes(first)) << "each event goes to the first server once";
    EXPECT_EQ(kAllThree, Codes(second)) << "an event whose reply was over the limit did not go on to the next server";
}

}  // namespace
