// The device report (SubmitEventInst with code "0") posted to a real HTTP
// server on 127.0.0.1, with SystemInfoKeys.xml beside the program (the
// built-in file or variations of it) and installed programs the tests write
// into the registry and remove again.
#include <winsock2.h>  // before windows.h, for the adapter list

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include <json/writer.h>  // prints values in failure messages
#include <tinyxml2.h>

#include "base/text.h"
#include "machine/software_detection.h"
#include "machine/system_info_keys.h"
#include "machine/wmi_connection.h"
#include "stats/data_statistics_imp.h"
#include "stats/device_report.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "tests/stats/posted_form.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_json.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr char kDevicePath[] = "/launchersubmit/deviceInfoSubmit";
constexpr char kAccepted[] = "{\"error\":0}";
constexpr char kGameInfo[] = ",\"Game_ID\":\"123\",\"Game_Version\":\"1.0.2\"";
constexpr wchar_t kUserUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

const std::wstring kBuiltInKeys = base::FromUtf8(UNINST_BUILT_IN_SYSTEMINFOKEYS);

std::wstring KeysBesideTheProgram() { return *stats::ProgramDirectory() + L"SystemInfoKeys.xml"; }

// The built-in SystemInfoKeys.xml after `change`, as file bytes.
std::string KeysVariant(const std::function<void(tinyxml2::XMLDocument&)>& change) {
    tinyxml2::XMLDocument document;
    EXPECT_TRUE(machine::LoadSystemInfoKeys(kBuiltInKeys, document));
    change(document);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

tinyxml2::XMLElement* Element(tinyxml2::XMLDocument& document, const char* group, const char* category) {
    return const_cast<tinyxml2::XMLElement*>(machine::FindCategoryElement(document, group, category));
}

void Remove(tinyxml2::XMLElement* element) { element->Parent()->DeleteChild(element); }

std::string BuiltInKeysBytes() {
    std::string bytes;
    EXPECT_TRUE(testing_support::ReadBytes(kBuiltInKeys, bytes));
    return bytes;
}

struct Posted {
    int result = -1;
    size_t requests = 0;
    std::string text;    // the decoded info field
    Json::Value report;  // the text parsed; null when it is not JSON
    const Json::Value& Hardware() const { return report["Client_Info"][0]; }
    const Json::Value& Software() const { return report["Client_Info"][1]; }
    const Json::Value& Os() const { return report["Client_Info"][2]; }
};

class DeviceReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetReply(HttpReply::Answer(200, kAccepted));
        eventServer.SetReply(HttpReply::Answer(200, kAccepted));
        WriteDeviceSection(L"Game_ID;Game_Version", L"Client_Info;Module");
        ASSERT_TRUE(programs.Add(HKEY_CURRENT_USER, kUserUninstall, L"UninstReportChrome",
                                 {{L"DisplayName", L"Google Chrome"}, {L"DisplayVersion", L"31.0.1650.63"}}));
        ASSERT_TRUE(programs.Add(HKEY_CURRENT_USER, kUserUninstall, L"UninstReportTunes",
                                 {{L"DisplayName", L"iTunes"}, {L"DisplayVersion", L"11.1.3.8"}}));
        ASSERT_TRUE(programs.Add(HKEY_CURRENT_USER, kUserUninstall, L"UninstReportFlash",
                                 {{L"DisplayName", L"Adobe Flash Player 11 ActiveX"}, {L"DisplayVersion", L"11.9.900"}}));
        ASSERT_TRUE(programs.Add(HKEY_CURRENT_USER, kUserUninstall, L"UninstReportFunshion",
                                 {{L"DisplayName", L"风行 funshion"}, {L"DisplayVersion", L"2.0"}}));
        UseKeys(BuiltInKeysBytes());
    }
    void TearDown() override { ::DeleteFileW(KeysBesideTheProgram().c_str()); }

    void WriteDeviceSection(const wchar_t* inputKeywords, const wchar_t* submitKeywords) {
        stats_test::Section device;
        device.name = L"SubmitDeviceInfo";
        device.urls = {server.Url(kDevicePath)};
        device.inputKeywords = inputKeywords;
        device.submitKeywords = submitKeywords;
        auto sections = stats_test::EventSections({eventServer.Url("/launchersubmit/eventInfoSubmit")});
        sections.push_back(device);
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
    }
    void UseKeys(const std::string& bytes) { ASSERT_TRUE(testing_support::WriteBytes(KeysBesideTheProgram(), bytes)); }

    // One report of `service`; the request it made, decoded.
    Posted Report(CDataStatisticsImp& service, const char* info = kGameInfo) {
        server.ClearRequests();
        service.SetServerListPath(iniPath.c_str());
        int flags = 0;
        Posted posted;
        posted.result = service.SubmitEventInst("0", info, &flags);
        const auto requests = server.Requests();
        posted.requests = requests.size();
        if (requests.size() == 1) {
            EXPECT_EQ(requests[0].path, kDevicePath);
            posted.text = stats_test::DecodedOnlyField(requests[0].body, "info");
            EXPECT_TRUE(testing_support::ParseJson(posted.text, posted.report)) << posted.text;
        }
        EXPECT_EQ(eventServer.RequestCount(), 0u);  // never through the event section
        return posted;
    }
    Posted Report(const char* info = kGameInfo) {
        CDataStatisticsImp service;
        return Report(service, info);
    }

    HttpTestServer server;
    HttpTestServer eventServer;
    testing_support::ScratchDir dir{L"rep"};
    std::wstring iniPath = dir / L"Serverlist.ini";
    testing_support::ScopedRegistryEntries programs;
};

TEST_F(DeviceReportTest, TheBodyIsOneJsonObjectClientInfoFirstThenDateAddressesAndTheCallersMembers) {
    const Posted posted = Report();
    ASSERT_EQ(posted.result, stats::kDone);
    ASSERT_EQ(posted.requests, 1u);
    const std::string body = server.Requests()[0].body;
    EXPECT_EQ(body.rfind("info=%7B%22Client%5FInfo%22%3A%5B", 0), 0u) << body.substr(0, 60);
    EXPECT_EQ(body.find("code="), std::string::npos);

    ASSERT_TRUE(posted.report.isObject());
    const std::string& text = posted.text;
    const size_t lineFeed = text.find('\n');
    ASSERT_NE(lineFeed, std::string::npos);
    EXPECT_EQ(text.substr(lineFeed + 1), std::string(kGameInfo) + "}");
    const size_t clientInfo = text.find("\"Client_Info\":");
    const size_t date = text.find(",\"Data_Date\":");
    const size_t ip = text.find(",\"IP\":");
    const size_t mac = text.find(",\"Mac_Address\":");
    EXPECT_EQ(clientInfo, 1u);
    EXPECT_LT(clientInfo, date);
    EXPECT_LT(date, ip);
    EXPECT_LT(ip, mac);
    EXPECT_LT(mac, lineFeed);
    EXPECT_EQ(text.find("Extra_Err_Msg"), std::string::npos);

    const Json::Value& client = posted.report["Client_Info"];
    ASSERT_TRUE(client.isArray());
    ASSERT_EQ(client.size(), 3u);
    EXPECT_EQ(client[0]["Module"], "pt_hardware");
    EXPECT_EQ(client[1]["Module"], "pt_software");
    EXPECT_EQ(client[2]["Module"], "pt_os");
}

TEST_F(DeviceReportTest, TheReportCarriesTheMachinesFacts) {
    const Posted posted = Report();
    ASSERT_EQ(posted.result, stats::kDone);

    // The exact text of the report is BuildDeviceReportText's
    // (device_report_text_test); here it carries every category the
    // built-in file switches on, each with the member its reader adds (the
    // readers' values are checked in the machine tests).
    std::vector<std::string> hardware = posted.Hardware().getMemberNames();
    // Members some machines lack: the monitor reader's second one, there when
    // the display configuration answers, and the disk reader's, when C: does.
    for (const char* optional : {"BitsPerPel", "Disk_File_System"}) {
        hardware.erase(std::remove(hardware.begin(), hardware.end(), optional), hardware.end());
    }
    EXPECT_EQ(hardware, (std::vector<std::string>{"CPU", "Disk", "MachId", "Memory", "Memory_Total_Capacity",
                                                  "Module", "Monitor", "Netword_Adapter", "Sound_Card",
                                                  "Video_Card"}));
    EXPECT_TRUE(std::regex_match(posted.Hardware()["MachId"].asString(), std::regex("[0-9A-F]{16}")))
        << posted.Hardware()["MachId"];
    for (const char* member : {"CPU", "Disk", "Memory", "Monitor", "Netword_Adapter", "Sound_Card", "Video_Card"}) {
        EXPECT_TRUE(posted.Hardware()[member].isArray()) << member;
    }
    EXPECT_FALSE(posted.Hardware()["CPU"].empty());
    EXPECT_FALSE(posted.Hardware()["Netword_Adapter"].empty());

    const Json::Value& software = posted.Software();
    EXPECT_EQ(software.size(), 12u);  // Module and the eleven categories
    for (const char* category : machine::kSoftwareCategories) {
        EXPECT_TRUE(software[category].isArray()) << category;
    }
    Json::Value chrome(Json::objectValue);
    chrome["Name"] = "Google Chrome";
    chrome["Version"] = "31.0.1650.63";
    bool chromeFound = false;
    for (const Json::Value& entry : software["Browser_Software"]) chromeFound |= entry == chrome;
    EXPECT_TRUE(chromeFound) << software["Browser_Software"];
    ASSERT_EQ(software["Music_Tools"].size(), 1u);
    EXPECT_EQ(software["Music_Tools"][0]["Name"], "iTunes");
    // Chinese letters arrive whatever the ANSI code page (here 1252).
    ASSERT_EQ(software["Media_Player"].size(), 2u) << software["Media_Player"];
    EXPECT_EQ(software["Media_Player"][0]["Name"], "Adobe Flash Player 11 ActiveX");
    EXPECT_EQ(software["Media_Player"][1]["Name"], base::ToUtf8(L"风行 funshion"));

    // The OS text and the adapter lists in their forms.
    EXPECT_TRUE(std::regex_match(posted.Os()["Windows_Code"].asString(), std::regex("[0-9]{5,}")))
        << posted.Os()["Windows_Code"];
    EXPECT_EQ(posted.Os().size(), 2u);
    const std::string mac = "[0-9a-f]{2}(-[0-9a-f]{2}){5}";
    const std::string ip = "[0-9]{1,3}(\\.[0-9]{1,3}){3}";
    const std::regex macList("(" + mac + "(;" + mac + ")*)?");
    const std::regex ipList("(" + ip + "(;" + ip + ")*)?");
    EXPECT_TRUE(std::regex_match(posted.report["Mac_Address"].asString(), macList)) << posted.report["Mac_Address"];
    EXPECT_TRUE(std::regex_match(posted.report["IP"].asString(), ipList)) << posted.report["IP"];
    EXPECT_TRUE(std::regex_match(posted.report["Data_Date"].asString(),
                                 std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
        << posted.report["Data_Date"];
    EXPECT_EQ(posted.report.size(), 4u + 2u);  // Client_Info, Data_Date, IP, Mac_Address + the caller's two
}

TEST_F(DeviceReportTest, TheCurrentDateTextIsLocalTime) {
    SYSTEMTIME before, after;
    ::GetLocalTime(&before);
    const std::string text = stats::CurrentDateText();
    ::GetLocalTime(&after);
    char expected[2][32];
    for (int i = 0; i < 2; ++i) {
        const SYSTEMTIME& t = i == 0 ? before : after;
        std::snprintf(expected[i], sizeof expected[i], "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond);
    }
    EXPECT_TRUE(text == expected[0] || text == expected[1]) << text;
}

struct VariantCase {
    const char* name;
    std::function<void(tinyxml2::XMLDocument&)> change;
    std::vector<const char*> hardwareAbsent;  // members that must not be there
};

void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }

class DeviceReportVariantTest : public DeviceReportTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(DeviceReportVariantTest, OnlyTheCategoryConcernedChanges) {
    const Posted builtIn = Report();
    UseKeys(KeysVariant(GetParam().change));
    const Posted variant = Report();
    ASSERT_EQ(variant.result, stats::kDone);
    Json::Value expected = builtIn.Hardware();
    for (const char* member : GetParam().hardwareAbsent) {
        EXPECT_TRUE(expected.isMember(member)) << member;
        expected.removeMember(member);
    }
    // The monitor reader's second member, there when the display
    // configuration answers.
    if (!variant.Hardware().isMember("Monitor")) expected.removeMember("BitsPerPel");
    EXPECT_EQ(variant.Hardware(), expected);
    EXPECT_EQ(variant.Software(), builtIn.Software());
    EXPECT_EQ(variant.Os(), builtIn.Os());
    EXPECT_FALSE(variant.report.isMember("Extra_Err_Msg"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeviceReportVariantTest,
    ::testing::Values(
        VariantCase{"MonitorYesInLowerCase",
                    [](tinyxml2::XMLDocument& d) { Element(d, "pt_hardware", "Monitor")->SetAttribute("SubmitType", "yes"); },
                    {"Monitor"}},
        VariantCase{"VideoCardWithoutSubmitType",
                    [](tinyxml2::XMLDocument& d) { Element(d, "pt_hardware", "Video_Card")->DeleteAttribute("SubmitType"); },
                    {"Video_Card"}},
        VariantCase{"NetworkAdaptersNo",
                    [](tinyxml2::XMLDocument& d) { Element(d, "pt_hardware", "Netword_Adapter")->SetAttribute("SubmitType", "No"); },
                    {"Netword_Adapter"}},
        VariantCase{"ProcessorElementRemoved",
                    [](tinyxml2::XMLDocument& d) { Remove(Element(d, "pt_hardware", "CPU_INFO")); }, {"CPU"}},
        VariantCase{"MemoryWithoutItems",
                    [](tinyxml2::XMLDocument& d) { Element(d, "pt_hardware", "Memory")->DeleteChildren(); }, {}},
        VariantCase{"PtOsRemoved",
                    [](tinyxml2::XMLDocument& d) { Remove(d.FirstChildElement()->FirstChildElement("pt_os")); }, {}},
        VariantCase{"RootOfAnotherName", [](tinyxml2::XMLDocument& d) { d.FirstChildElement()->SetName("SomethingElse"); },
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The monitor cases above show something only when the built-in report has
// the member.
TEST_F(DeviceReportTest, TheBuiltInReportHasAMonitorMember) {
    EXPECT_TRUE(Report().Hardware().isMember("Monitor"));
}

TEST_F(DeviceReportTest, ADeletedSoftwareCategoryIsNullAndTheNextKeepsItsResult) {
    UseKeys(KeysVariant([](tinyxml2::XMLDocument& d) { Remove(Element(d, "pt_software", "Media_Player")); }));
    const Posted posted = Report();
    ASSERT_EQ(posted.result, stats::kDone);
    EXPECT_TRUE(posted.Software().isMember("Media_Player"));
    EXPECT_TRUE(posted.Software()["Media_Player"].isNull());
    ASSERT_EQ(posted.Software()["Music_Tools"].size(), 1u);
    EXPECT_EQ(posted.Software()["Music_Tools"][0]["Version"], "11.1.3.8");
    EXPECT_EQ(posted.Software()["Security_Software"].size(), 0u);
    EXPECT_NE(posted.text.find("\"Media_Player\":null"), std::string::npos);
}

TEST_F(DeviceReportTest, WithTheFileMissingTheReportIsPostedWithTheErrorMessage) {
    ASSERT_TRUE(::DeleteFileW(KeysBesideTheProgram().c_str()));
    const Posted posted = Report();
    ASSERT_EQ(posted.result, stats::kDone);
    ASSERT_EQ(posted.requests, 1u);
    EXPECT_EQ(posted.report["Extra_Err_Msg"], "ERR : something wrong with SystemInfoKeys.xml or no such files!");
    EXPECT_EQ(posted.Hardware().getMemberNames(), (std::vector<std::string>{"MachId", "Module"}));
    for (const char* category : machine::kSoftwareCategories) {
        EXPECT_TRUE(posted.Software()[category].isNull()) << category;
    }
    EXPECT_EQ(posted.Software().size(), 12u);
    EXPECT_LT(posted.text.find("\"Data_Date\""), posted.text.find("\"Extra_Err_Msg\""));
    EXPECT_LT(posted.text.find("\"Extra_Err_Msg\""), posted.text.find("\"IP\""));
}

TEST_F(DeviceReportTest, AMalformedFileFindsNothingButIsNoMissingFile) {
    UseKeys("<pt_SystemInfo><pt_hardware><CPU_INFO SubmitType=\"Yes\"></pt_hardware>");
    const Posted posted = Report();
    ASSERT_EQ(posted.result, stats::kDone);
    EXPECT_FALSE(posted.report.isMember("Extra_Err_Msg"));
    EXPECT_EQ(posted.Hardware().getMemberNames(), (std::vector<std::string>{"MachId", "Module"}));
    EXPECT_TRUE(posted.Software()["Browser_Software"].isNull());
}

TEST_F(DeviceReportTest, CategoriesReadByAnEarlierReportOfTheSameObjectStay) {
    CDataStatisticsImp service;
    const Posted first = Report(service);
    ASSERT_TRUE(first.Hardware().isMember("Monitor"));
    UseKeys(KeysVariant([](tinyxml2::XMLDocument& d) { Element(d, "pt_hardware", "Monitor")->SetAttribute("SubmitType", "no"); }));
    EXPECT_TRUE(Report(service).Hardware().isMember("Monitor"));
    EXPECT_FALSE(Report().Hardware().isMember("Monitor"));  // a fresh object
}

constexpr char kInfoWithoutGameVersion[] = ",\"Game_ID\":\"123\"";

// The keywords of the device section, the caller's info and the server's
// answer; the result and how many reports the server received.
struct ResultCase {
    const char* name;
    const wchar_t* inputKeywords;
    const wchar_t* submitKeywords;
    const char* info;
    const char* answer;
    int expected;
    size_t requests;
};

void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class DeviceReportResultTest : public DeviceReportTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(DeviceReportResultTest, TheResultSaysWhetherAndWhyNotTheReportWasAccepted) {
    WriteDeviceSection(GetParam().inputKeywords, GetParam().submitKeywords);
    server.SetReply(HttpReply::Answer(200, GetParam().answer));
    const Posted posted = Report(GetParam().info);
    EXPECT_EQ(posted.result, GetParam().expected);
    EXPECT_EQ(posted.requests, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, DeviceReportResultTest,
    ::testing::Values(
        ResultCase{"AnInfoWithoutGameVersion", L"Game_ID;Game_Version", L"Client_Info;Module", kInfoWithoutGameVersion,
                   kAccepted, stats::kDeviceInputMissing, 0},
        ResultCase{"ASubmitKeywordMissingFromTheReport", L"Game_ID", L"Client_Info;Module;Nobody_Sends_This",
                   kGameInfo, kAccepted, stats::kDeviceSubmitMissing, 0},
        // The caller's info counts too.
        ResultCase{"ASubmitKeywordFromTheCallersInfo", L"Game_ID", L"Client_Info;Game_Version;pt_os", kGameInfo,
                   kAccepted, stats::kDone, 1},
        ResultCase{"NoServerAccepting", L"Game_ID;Game_Version", L"Client_Info;Module", kGameInfo,
                   "{\"error\":1}", stats::kNotDone, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceReportTest, TheBuiltInServerListAlsoRefusesAnInfoWithoutGameVersion) {
    CDataStatisticsImp builtIn;
    builtIn.SetServerListPath(base::FromUtf8(UNINST_BUILT_IN_SERVERLIST).c_str());
    int flags = 0;
    EXPECT_EQ(builtIn.SubmitEventInst(L"0", base::FromUtf8(kInfoWithoutGameVersion).c_str(), &flags),
              stats::kDeviceInputMissing);
}

TEST_F(DeviceReportTest, OnlyTheWholeCodeZeroAsksForTheReport) {
    CDataStatisticsImp service;
    service.SetServerListPath(iniPath.c_str());
    int flags = 0;
    EXPECT_EQ(service.SubmitEventInst(L"0", base::FromUtf8(kGameInfo).c_str(), &flags), stats::kDone);
    EXPECT_EQ(server.RequestCount(), 1u);
    // "00" is an ordinary event: its input keywords are missing from this info.
    EXPECT_EQ(service.SubmitEventInst("00", kGameInfo, &flags), stats::kEventInputMissing);
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(DeviceReportTest, EveryReportClosesTheConnectionItForced) {
    const machine::WmiActivityCounts before = machine::GetWmiActivityCounts();
    ASSERT_EQ(Report().result, stats::kDone);
    EXPECT_EQ(Report(",\"Game_ID\":\"1\"").result, stats::kDeviceInputMissing);
    const machine::WmiActivityCounts after = machine::GetWmiActivityCounts();
    EXPECT_EQ(after.setUps - before.setUps, 2);
    EXPECT_EQ(after.closes - before.closes, 2);
    EXPECT_EQ(after.coUninitializeCalls - before.coUninitializeCalls,
              after.coInitializeSucceeded - before.coInitializeSucceeded);
}

}  // namespace
