// The hardware turn: every submission that reads hardware facts through WMI
// (a single event, the device report, the list of queued events) reads them
// while it holds the turn, and two submissions at once take turns. A
// program of its own: the WMI state and the query hook are the process's.
#include <gtest/gtest.h>

#include <windows.h>
#include <wbemidl.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "base/text.h"
#include "machine/wmi_process_state.h"
#include "stats/data_statistics_imp.h"
#include "stats/device_report.h"
#include "stats/hardware_reading.h"
#include "stats/process_state.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

std::atomic<int> queriesStarted{0};
std::atomic<int> queriesWithoutTheTurn{0};
std::atomic<int> queriesRunning{0};
std::atomic<int> mostQueriesAtOnce{0};

// Whether another thread could take the turn now (it gives it back at once).
bool TurnIsFree() {
    bool free = false;
    std::thread([&] {
        if (stats::HardwareReadingTurn().try_lock()) {
            free = true;
            stats::HardwareReadingTurn().unlock();
        }
    }).join();
    return free;
}

// The real query, counted, and checked for the turn being held.
HRESULT StartQueryCheckingTheTurn(IWbemServices* services, BSTR language, BSTR query, long flags,
                                  IEnumWbemClassObject** objects) {
    ++queriesStarted;
    const int running = ++queriesRunning;
    for (int most = mostQueriesAtOnce; running > most && !mostQueriesAtOnce.compare_exchange_weak(most, running);) {
    }
    if (TurnIsFree()) ++queriesWithoutTheTurn;
    const HRESULT result = services->ExecQuery(language, query, flags, nullptr, objects);
    --queriesRunning;
    return result;
}

class HardwareTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
        auto sections = stats_test::EventSections({server.Url("/e")});
        stats_test::Section device;
        device.name = L"SubmitDeviceInfo";
        device.urls = {server.Url("/d")};
        device.inputKeywords = L"";
        device.submitKeywords = L"Client_Info";
        sections.push_back(device);
        stats_test::Section list;
        list.name = L"SubmitEventDownloadSeveral";
        list.urls = {server.Url("/l")};
        sections.push_back(list);
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
        std::string keys;
        ASSERT_TRUE(testing_support::ReadBytes(base::FromUtf8(UNINST_BUILT_IN_SYSTEMINFOKEYS), keys));
        ASSERT_TRUE(testing_support::WriteBytes(KeysBesideTheProgram(), keys));
        service.SetServerListPath(iniPath.c_str());

        machine::ResetWmiProcessStateForTesting();  // nothing cached: the next reader queries WMI
        queriesStarted = 0;
        queriesWithoutTheTurn = 0;
        mostQueriesAtOnce = 0;
        machine::SetWmiQueryStarterForTesting(StartQueryCheckingTheTurn);
    }
    void TearDown() override {
        machine::SetWmiQueryStarterForTesting(nullptr);
        ::DeleteFileW(KeysBesideTheProgram().c_str());
    }

    static std::wstring KeysBesideTheProgram() { return *stats::ProgramDirectory() + L"SystemInfoKeys.xml"; }

    HttpTestServer server;
    testing_support::ScratchDir dir{L"turn"};
    std::wstring iniPath = dir / L"Serverlist.ini";
    CDataStatisticsImp service;
};

struct Reader {
    const char* name;
    int (*submit)(CDataStatisticsImp& service);
};

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }

int UninstallEvent(CDataStatisticsImp& service) {
    int flags = 7;
    return service.SubmitEventInst("12040000", stats_test::kCallerInfo, &flags);
}

int DeviceReport(CDataStatisticsImp& service) {
    int flags = 0;
    return service.SubmitEventInst("0", ",\"Game_ID\":\"1\"", &flags);
}

int QueuedList(CDataStatisticsImp& service) {
    int flags = 7;
    if (service.AddEventDownloadSeveral("12040000", stats_test::kCallerInfo, &flags) != stats::kDone) return -1;
    return service.SubmitEventDownloadSeveral();
}

class EveryReaderTest : public HardwareTurnTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(EveryReaderTest, ReadsTheHardwareOnlyWhileItHoldsTheTurn) {
    EXPECT_EQ(GetParam().submit(service), stats::kDone);
    EXPECT_GT(queriesStarted.load(), 0);
    EXPECT_EQ(queriesWithoutTheTurn.load(), 0);
    EXPECT_TRUE(TurnIsFree());  // given back at the end
}

INSTANTIATE_TEST_SUITE_P(Submissions, EveryReaderTest,
                         ::testing::Values(Reader{"UninstallEvent", UninstallEvent},
                                           Reader{"DeviceReport", DeviceReport},
                                           Reader{"QueuedList", QueuedList}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HardwareTurnTest, TwoReadersAtOnceQueryOneAfterTheOther) {
    CDataStatisticsImp other;
    other.SetServerListPath(iniPath.c_str());
    int reportResult = -1, eventResult = -1;
    std::thread report([&] { reportResult = DeviceReport(other); });
    std::thread event([&] { eventResult = UninstallEvent(service); });
    report.join();
    event.join();
    EXPECT_EQ(reportResult, stats::kDone);
    EXPECT_EQ(eventResult, stats::kDone);
    EXPECT_GT(queriesStarted.load(), 0);
    EXPECT_EQ(queriesWithoutTheTurn.load(), 0);
    EXPECT_EQ(mostQueriesAtOnce.load(), 1);
}

// A reader that finds the turn taken for longer than it waits goes without
// a set-up; the next one, once the turn is given back, sets up as usual.
TEST_F(HardwareTurnTest, AReaderWhoseTurnDoesNotComeSetsNothingUp) {
    std::unique_lock<std::timed_mutex> held(stats::HardwareReadingTurn());
    std::optional<stats::HardwareReading> waiting;
    std::thread([&] { waiting.emplace(7, stats::WmiRefresh::Never); }).join();
    EXPECT_EQ(waiting->connection().services.get(), nullptr);
    EXPECT_FALSE(machine::IsWmiReady());
    held.unlock();
    std::thread([&] {
        stats::HardwareReading next(7, stats::WmiRefresh::Never);
        EXPECT_FALSE(TurnIsFree());
        next.FactsRead();
        EXPECT_TRUE(TurnIsFree());
        waiting.reset();  // closes on the thread that would have set up
    }).join();
    EXPECT_TRUE(machine::IsWmiReady());
}

}  // namespace
