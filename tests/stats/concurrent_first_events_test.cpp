// Several uninstall events submitted at once in a process that has not read
// its hardware yet: every record carries the processor, memory and video
// facts, not only the one whose flow happened to set WMI up.
#include <gtest/gtest.h>

#include <json/value.h>

#include <thread>
#include <vector>

#include "machine/wmi_process_state.h"
#include "stats/data_statistics_imp.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_json.h"

namespace {

TEST(ConcurrentFirstEventsTest, EveryRecordCarriesTheHardwareFactsOfItsOptions) {
    constexpr int kEvents = 4;
    testing_support::HttpTestServer server;
    server.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir{L"cwmi"};
    const std::wstring iniPath = dir / L"Serverlist.ini";
    ASSERT_TRUE(stats_test::WriteServerList(iniPath, stats_test::EventSections({server.Url("/e")})));

    machine::ResetWmiProcessStateForTesting();
    std::vector<std::thread> threads;
    for (int i = 0; i < kEvents; ++i) {
        threads.emplace_back([&iniPath] {
            CDataStatisticsImp service;
            service.SetServerListPath(iniPath.c_str());
            int flags = 7;
            service.SubmitEventInst("12040000", stats_test::kCallerInfo, &flags);
        });
    }
    for (std::thread& thread : threads) thread.join();

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), static_cast<size_t>(kEvents));
    for (const auto& request : requests) {
        const std::string info = stats_test::DecodedInfo(request.body);
        Json::Value record;
        ASSERT_TRUE(testing_support::ParseJson(info, record)) << info;
        for (const char* member : {"CPU", "Memory", "Memory_Total_Capacity", "Video_Card"}) {
            EXPECT_TRUE(record.isMember(member)) << member << " missing in " << info;
        }
    }
}

}  // namespace
