// The texts of the machine facts reach the statistics server intact whatever
// the system's ANSI code page: the record is read back as GBK, so the readers
// write GBK (byte-identical to the ANSI text where the code page is 936). The
// program runs twice, with the ANSI code page 1252 and with 936 (Wine takes it
// from the name of the Unix locale), each run told which one to expect.
#include <gtest/gtest.h>

#include <windows.h>
#include <wbemidl.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <json/value.h>

#include "base/text.h"
#include "base/unique_handle.h"
#include "machine/hardware_readers.h"
#include "machine/wmi_connection.h"
#include "machine/wmi_process_state.h"
#include "machine/wmi_query.h"
#include "stats/data_statistics_imp.h"
#include "stats/result_codes.h"
#include "tests/stats/posted_form.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_json.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

namespace {

// Chinese letters and a letter outside ASCII that both code pages know; the
// GBK bytes written out by hand: 测 B2E2, 试 CAD4, é A8A6.
constexpr wchar_t kName[] = L"Processor 测试 é";
constexpr char kNameGbk[] = "Processor \xB2\xE2\xCA\xD4 \xA8\xA6";
constexpr char kNameUtf8[] = "Processor \xE6\xB5\x8B\xE8\xAF\x95 \xC3\xA9";

constexpr wchar_t kProcessorKey[] = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

TEST(FactTextsTest, TheProgramRunsOnTheAnsiCodePageItWasStartedFor) {
    const char* expected = std::getenv("UNINST_EXPECTED_ACP");
    ASSERT_NE(expected, nullptr) << "UNINST_EXPECTED_ACP is not set";
    EXPECT_EQ(::GetACP(), std::stoul(expected));
}

// The processor's name as the system keeps it, replaced for one test.
class ProcessorNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(name_.Ready());
        ASSERT_TRUE(name_.SetText(kName));
        machine::ResetWmiProcessStateForTesting();  // the processor cache is read anew
    }
    void TearDown() override { machine::ResetWmiProcessStateForTesting(); }

private:
    // Put back as it was, or removed again when the prefix had no name.
    testing_support::ScopedRegistryValue name_{HKEY_LOCAL_MACHINE, kProcessorKey, L"ProcessorNameString"};
};

TEST_F(ProcessorNameTest, TheProcessorReaderWritesTheNameInGbk) {
    std::thread([] {
        machine::WmiConnection connection;
        ASSERT_EQ(machine::ConnectWmi(connection, machine::WmiConnectMode::Force), machine::kWmiConnected);
        Json::Value target(Json::objectValue);
        EXPECT_EQ(machine::ReadProcessors(connection, target), 0);
        machine::DisconnectWmi(connection);
        ASSERT_GE(target["CPU"].size(), 1u);
        EXPECT_EQ(target["CPU"][0]["CPU_Name"].asString(), kNameGbk);
    }).join();
}

TEST_F(ProcessorNameTest, AnEventCarriesTheNameIntact) {
    testing_support::HttpTestServer server;
    server.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir{L"texts"};
    const std::wstring iniPath = dir / L"Serverlist.ini";
    ASSERT_TRUE(stats_test::WriteServerList(iniPath, stats_test::EventSections({server.Url("/e")})));
    std::thread([&] {
        CDataStatisticsImp service;
        service.SetServerListPath(iniPath.c_str());
        service.SetSessionId(L"会话é");
        int flags = 7;
        EXPECT_EQ(service.SubmitEventInst("12040000", stats_test::kCallerInfo, &flags), stats::kDone);
    }).join();
    ASSERT_EQ(server.RequestCount(), 1u);
    Json::Value record;
    ASSERT_TRUE(testing_support::ParseJson(stats_test::DecodedInfo(server.Requests()[0].body), record));
    EXPECT_EQ(record["CPU"][0]["CPU_Name"].asString(), kNameUtf8);
    EXPECT_EQ(record["Sessionid"].asString(), "\xE4\xBC\x9A\xE8\xAF\x9D\xC3\xA9");  // 会话é in UTF-8
}

TEST(FactTextsTest, AWideSessionIdIsKeptInGbk) {
    CDataStatisticsImp service;
    service.SetSessionId(L"会话é");
    EXPECT_EQ(service.SessionId(), "\xBB\xE1\xBB\xB0\xA8\xA6");
}

// A service the test registers, so that WMI lists a text the test chose:
// its display name.
class ScopedService {
public:
    explicit ScopedService(const wchar_t* displayName)
        : manager_(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {
        if (!manager_) return;
        service_.reset(::CreateServiceW(manager_.get(), L"UninstFactTextsTest", displayName, SERVICE_ALL_ACCESS,
                                        SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                        L"C:\\windows\\system32\\notepad.exe", nullptr, nullptr, nullptr, nullptr,
                                        nullptr));
    }
    ~ScopedService() {
        if (service_) ::DeleteService(service_.get());
    }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;
    bool Created() const { return static_cast<bool>(service_); }

private:
    base::unique_hservice manager_;  // declared first: closed after the service
    base::unique_hservice service_;
};

TEST(FactTextsTest, AWmiTextPropertyIsWrittenInGbk) {
    ScopedService service(kName);
    ASSERT_TRUE(service.Created()) << ::GetLastError();
    std::thread([] {
        machine::WmiConnection connection;
        ASSERT_EQ(machine::ConnectWmi(connection, machine::WmiConnectMode::Force), machine::kWmiConnected);
        Json::Value entry(Json::objectValue);
        const HRESULT result = machine::ForEachWmiObject(
            connection.services.get(), L"Select * FROM Win32_Service", [&](IWbemClassObject& object) {
                std::wstring name;
                if (machine::ReadText(object, L"Name", name) && name == L"UninstFactTextsTest") {
                    machine::SetTextMember(entry, "Video_Card_Name", object, L"DisplayName");
                }
            });
        machine::DisconnectWmi(connection);
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(entry["Video_Card_Name"].asString(), kNameGbk);
    }).join();
}

}  // namespace
