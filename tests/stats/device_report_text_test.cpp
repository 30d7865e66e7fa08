// The device report's text built from literal facts: the three modules of
// "Client_Info" in their order, the report's own members by name, the error
// message of a missing SystemInfoKeys.xml, null software categories, GBK
// texts and the caller's members after the line feed.
#include "stats/device_report_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "stats/record_text.h"

namespace {

// Fills each kind of value the report has to carry. append on a name not there yet works because
// jsoncpp creates the member as null and turns it into an array. kHardware, kSoftware and kOs
// spell out the text these facts give, so a change here needs the same change there.
stats::DeviceFacts Facts() {
    stats::DeviceFacts facts;
    Json::Value processor(Json::objectValue);
    processor["CPU_Name"] = "c";
    facts.hardware["CPU"].append(processor);
    Json::Value adapter(Json::objectValue);
    adapter["Name"] = "eth";
    adapter["Speed"] = Json::UInt(100000000);
    facts.hardware["Netword_Adapter"].append(adapter);
    facts.machId = "0123456789ABCDEF";
    Json::Value chrome(Json::objectValue);
    chrome["Name"] = "Google Chrome";
    chrome["Version"] = "31.0.1650.63";
    facts.software["Browser_Software"].append(chrome);
    // A null and an empty array are different facts: kSoftware expects "Media_Player":null for
    // this one and "Music_Tools":[] for the next.
    facts.software["Media_Player"] = Json::Value();
    facts.software["Music_Tools"] = Json::Value(Json::arrayValue);
    facts.osText = "611640";
    facts.macList = "00-11-22-33-44-55";
    facts.ipList = "10.0.0.2";
    facts.dateText = "2014-05-06 07:08:09";
    return facts;
}

// jsoncpp keeps an object's members sorted by name. MachId, taken from facts.machId, and Module
// therefore stand between CPU and Netword_Adapter rather than at either end, although Facts() puts
// neither into hardware.
constexpr wchar_t kHardware[] =
    LR"({"CPU":[{"CPU_Name":"c"}],"MachId":"0123456789ABCDEF","Module":"pt_hardware",)"
    LR"("Netword_Adapter":[{"Name":"eth","Speed":100000000}]})";
constexpr wchar_t kSoftware[] =
    LR"({"Browser_Software":[{"Name":"Google Chrome","Version":"31.0.1650.63"}],"Media_Player":null,)"
    LR"("Module":"pt_software","Music_Tools":[]})";
constexpr wchar_t kOs[] = LR"({"Module":"pt_os","Windows_Code":"611640"})";

// info holds the caller's members with their leading comma, since it is set directly between the
// line feed and the closing brace. Empty, it leaves just the brace after the line feed.
struct ReportCase {
    const char* name;
    stats::DeviceFacts facts;
    std::wstring info;
    std::wstring expected;
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

// Machine id, system code, addresses and date stay as in Facts(). With hardware emptied, the first
// module shrinks to MachId and Module, while the flag adds the Extra_Err_Msg member.
stats::DeviceFacts WithoutKeysFile() {
    stats::DeviceFacts facts = Facts();
    facts.systemInfoKeysMissing = true;
    facts.hardware = Json::Value(Json::objectValue);
    facts.software = Json::Value(Json::objectValue);
    facts.software["Browser_Software"] = Json::Value();
    return facts;
}

stats::DeviceFacts WithGbkTexts() {
    stats::DeviceFacts facts = Facts();
    Json::Value player(Json::objectValue);
    // The space also ends the last hex escape: an f directly after \xD0 would be read as one more
    // hex digit of it.
    player["Name"] = "\xB7\xE7\xD0\xD0 funshion";  // GBK of 风行
    player["Version"] = "2.0";
    facts.software["Media_Player"] = Json::Value(Json::arrayValue);
    facts.software["Media_Player"].append(player);
    return facts;
}

// Without any facts the three modules still appear, with MachId and Windows_Code as empty strings.
stats::DeviceFacts EmptyFacts() { return {}; }

class DeviceReportTextTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DeviceReportTextTest, TheReportIsOneObjectOfClientInfoDateAddressesThenTheCallersMembers) {
    // Compares the whole text, not parsed JSON, so member order, the line feed and the lack of
    // spaces count too.
    EXPECT_EQ(stats::BuildDeviceReportText(GetParam().facts, GetParam().info), GetParam().expected);
}

// The line feed stands in ordinary literals between the raw ones, because \n inside a raw literal
// would be a backslash and an n. Extra_Err_Msg falls between Data_Date and IP through the sorting
// by name. The last argument turns the case name into the test name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reports, DeviceReportTextTest,
    ::testing::Values(
        ReportCase{"EveryModule", Facts(), L",\"Game_ID\":\"123\",\"Game_Version\":\"1.0.2\"",
                   std::wstring(LR"({"Client_Info":[)") + kHardware + L"," + kSoftware + L"," + kOs +
                       LR"(],"Data_Date":"2014-05-06 07:08:09","IP":"10.0.0.2","Mac_Address":"00-11-22-33-44-55")"
                       L"\n" LR"(,"Game_ID":"123","Game_Version":"1.0.2"})"},
        ReportCase{"MissingKeysFileAddsTheMessageBetweenDateAndIp", WithoutKeysFile(), L"",
                   std::wstring(LR"({"Client_Info":[{"MachId":"0123456789ABCDEF","Module":"pt_hardware"},)"
                                LR"({"Browser_Software":null,"Module":"pt_software"},)") +
                       kOs +
                       LR"(],"Data_Date":"2014-05-06 07:08:09","Extra_Err_Msg":"ERR : something wrong with )"
                       LR"(SystemInfoKeys.xml or no such files!","IP":"10.0.0.2","Mac_Address":"00-11-22-33-44-55")"
                       L"\n}"},
        ReportCase{"GbkTextsArriveAsTheirCharacters", WithGbkTexts(), L"",
                   std::wstring(LR"({"Client_Info":[)") + kHardware +
                       LR"(,{"Browser_Software":[{"Name":"Google Chrome","Version":"31.0.1650.63"}],)"
                       LR"("Media_Player":[{"Name":"风行 funshion","Version":"2.0"}],)"
                       LR"("Module":"pt_software","Music_Tools":[]},)" +
                       kOs +
                       LR"(],"Data_Date":"2014-05-06 07:08:09","IP":"10.0.0.2","Mac_Address":"00-11-22-33-44-55")"
                       L"\n}"},
        ReportCase{"NothingFoundStillGivesEveryMember", EmptyFacts(), L",\"x\":1",
                   LR"({"Client_Info":[{"MachId":"","Module":"pt_hardware"},{"Module":"pt_software"},)"
                   LR"({"Module":"pt_os","Windows_Code":""}],"Data_Date":"","IP":"","Mac_Address":"")"
                   L"\n,\"x\":1}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The field is percent-encoded down to the underscore: Client_Info becomes Client%5FInfo, and the
// line feed before the caller's members becomes %0A.
TEST(DeviceReportTextTest, TheBodyIsTheInfoFieldOfTheEncodedText) {
    const std::wstring text = stats::BuildDeviceReportText(EmptyFacts(), L",\"Game_ID\":\"1\"");
    EXPECT_EQ(stats::ReportBody(text),
              "info=%7B%22Client%5FInfo%22%3A%5B%7B%22MachId%22%3A%22%22%2C%22Module%22%3A%22pt%5Fhardware%22%7D%2C"
              "%7B%22Module%22%3A%22pt%5Fsoftware%22%7D%2C%7B%22Module%22%3A%22pt%5Fos%22%2C%22Windows%5FCode%22%3A"
              "%22%22%7D%5D%2C%22Data%5FDate%22%3A%22%22%2C%22IP%22%3A%22%22%2C%22Mac%5FAddress%22%3A%22%22%0A"
              "%2C%22Game%5FID%22%3A%221%22%7D");
}

}  // namespace
