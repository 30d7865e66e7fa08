// WMI set-up and close of the event flows: a flow closes exactly what its own
// set-up opened. A program of its own, so that its first flow is the first of
// the process.
#include <gtest/gtest.h>

#include <objbase.h>

#include <thread>

#include "base/com_ptr.h"
#include "base/text.h"
#include "machine/wmi_connection.h"
#include "machine/wmi_process_state.h"
#include "stats/data_statistics_imp.h"
#include "stats/result_codes.h"
#include "tests/stats/posted_form.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_json.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

struct Delta {
    long setUps, closes, coInitializeSucceeded, coUninitializeCalls;
};

Delta operator-(const machine::WmiActivityCounts& a, const machine::WmiActivityCounts& b) {
    return {a.setUps - b.setUps, a.closes - b.closes, a.coInitializeSucceeded - b.coInitializeSucceeded,
            a.coUninitializeCalls - b.coUninitializeCalls};
}

class WmiPairingTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
        auto sections = stats_test::EventSections({server.Url("/e")});
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
        service.SetServerListPath(iniPath.c_str());
    }

    // Runs `flow` on a thread of its own (COM not initialised there) and
    // returns how the WMI tallies moved.
    template <typename Flow>
    Delta OnFreshThread(Flow flow) {
        const auto before = machine::GetWmiActivityCounts();
        std::thread([&] { flow(); }).join();
        return machine::GetWmiActivityCounts() - before;
    }

    int Inst(const char* info = stats_test::kCallerInfo) {
        int flags = 7;
        return service.SubmitEventInst("12040000", info, &flags);
    }

    HttpTestServer server;
    testing_support::ScratchDir dir{L"wmi"};
    std::wstring iniPath = dir / L"Serverlist.ini";
    CDataStatisticsImp service;
};

TEST_F(WmiPairingTest, TheFirstFlowOfTheProcessSetsUpAndClosesOnce) {
    machine::ResetWmiProcessStateForTesting();
    ASSERT_FALSE(machine::IsWmiReady());
    int result = -1;
    const Delta delta = OnFreshThread([&] { result = Inst(); });
    EXPECT_EQ(result, stats::kDone);
    EXPECT_EQ(delta.setUps, 1);
    EXPECT_EQ(delta.closes, 1);
    EXPECT_EQ(delta.coInitializeSucceeded, 1);
    EXPECT_EQ(delta.coUninitializeCalls, 1);
    EXPECT_TRUE(machine::IsWmiReady());
}

TEST_F(WmiPairingTest, ALaterFlowSetsUpNothingAndClosesNothing) {
    OnFreshThread([&] { Inst(); });  // WMI is set up in this process from here on
    const Delta delta = OnFreshThread([&] { EXPECT_EQ(Inst(), stats::kDone); });
    EXPECT_EQ(delta.setUps, 0);
    EXPECT_EQ(delta.closes, 0);
    EXPECT_EQ(delta.coUninitializeCalls, 0);
}

TEST_F(WmiPairingTest, ALaterFlowLeavesTheCallersComInitialised) {
    machine::ResetWmiProcessStateForTesting();
    OnFreshThread([&] { Inst(); });  // this object's own set-up: CoInitialize gave S_OK
    HRESULT again = E_FAIL;
    std::thread([&] {
        const base::ScopedCoInitialize com;
        ASSERT_EQ(com.result(), S_OK);
        EXPECT_EQ(Inst(), stats::kDone);
        const base::ScopedCoInitialize nested;  // S_FALSE: still initialised
        again = nested.result();
    }).join();
    EXPECT_EQ(again, S_FALSE);
}

// A file report (no hardware facts asked for) can be the first flow of the
// process and set WMI up without reading anything; the first event that asks
// for the facts then connects and reads them itself.
TEST_F(WmiPairingTest, AfterAFileReportSetUpWmiFirstTheNextUninstallEventStillReadsTheHardware) {
    machine::ResetWmiProcessStateForTesting();
    const Delta report = OnFreshThread([&] {
        int flags = 0;
        EXPECT_EQ(service.SubmitEventInst("12990201", stats_test::kCallerInfo, &flags), stats::kDone);
    });
    EXPECT_EQ(report.setUps, 1);
    ASSERT_TRUE(machine::IsWmiReady());
    const Delta started = OnFreshThread([&] { EXPECT_EQ(Inst(), stats::kDone); });
    EXPECT_EQ(started.setUps, 1);
    EXPECT_EQ(started.closes, 1);
    EXPECT_EQ(started.coUninitializeCalls, started.coInitializeSucceeded);
    const Delta finished = OnFreshThread([&] { EXPECT_EQ(Inst(), stats::kDone); });  // from the caches now
    EXPECT_EQ(finished.setUps, 0);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        Json::Value record;
        ASSERT_TRUE(testing_support::ParseJson(stats_test::DecodedInfo(requests[i].body), record));
        for (const char* member : {"CPU", "Memory", "Memory_Total_Capacity", "Video_Card"}) {
            EXPECT_TRUE(record.isMember(member)) << member << " missing in event " << i;
        }
    }
}

struct EarlyEnd {
    const char* name;
    int (*run)(CDataStatisticsImp&, const std::wstring& missingIni);
    int result;
    long setUps;  // the install event sets WMI up only once the file is known
};

class WmiEarlyEndTest : public WmiPairingTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(WmiEarlyEndTest, AFlowEndingEarlyClosesWhatItOpened) {
    machine::ResetWmiProcessStateForTesting();
    int result = -1;
    const std::wstring missing = dir / L"absent.ini";
    const Delta delta = OnFreshThread([&] { result = GetParam().run(service, missing); });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(delta.setUps, GetParam().setUps);
    EXPECT_EQ(delta.closes, GetParam().setUps);
    EXPECT_EQ(delta.coUninitializeCalls, delta.coInitializeSucceeded);
    EXPECT_EQ(server.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, WmiEarlyEndTest,
    ::testing::Values(
        EarlyEnd{"InstMissingInputKeyword",
                 [](CDataStatisticsImp& s, const std::wstring&) {
                     int flags = 7;
                     return s.SubmitEventInst("1", ",\"DVersion\":\"1\"", &flags);
                 },
                 11, 1},
        EarlyEnd{"UpdtMissingServerList",
                 [](CDataStatisticsImp& s, const std::wstring& missing) {
                     s.SetServerListPath(missing.c_str());
                     int flags = 7;
                     return s.SubmitEventUpdt("1", stats_test::kCallerInfo, &flags);
                 },
                 0, 1},
        EarlyEnd{"InstMissingServerListSetsNothingUp",
                 [](CDataStatisticsImp& s, const std::wstring& missing) {
                     s.SetServerListPath(missing.c_str());
                     int flags = 7;
                     return s.SubmitEventInst("1", stats_test::kCallerInfo, &flags);
                 },
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
