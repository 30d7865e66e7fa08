// Single events posted to real HTTP servers on 127.0.0.1.
#include <winsock2.h>  // before windows.h, for the adapter list

#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <regex>

#include "base/text.h"
#include "stats/data_statistics_imp.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_json.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;
using testing_support::RecordedRequest;

constexpr char kEventPath[] = "/launchersubmit/eventInfoSubmit";
// The reply both servers give unless a test sets another one.
constexpr char kAccepted[] = "{\"error\":0}";

class FillHardwareCaches : public ::testing::Environment {
public:
    // Runs once before the first test of the program, so the event that fills the caches is
    // neither counted by a test's servers nor included in a test's measured time.
    void SetUp() override { stats_test::FillHardwareCachesWithAFirstEvent(); }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* const fillHardwareCaches = ::testing::AddGlobalTestEnvironment(new FillHardwareCaches);

// Gives each test two accepting servers, a server list naming both and a service that reads that
// list. A test changes a reply or rewrites the list before it submits.
class EventSubmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        first.SetReply(HttpReply::Answer(200, kAccepted));
        second.SetReply(HttpReply::Answer(200, kAccepted));
        WriteSections(stats_test::EventSections({first.Url(kEventPath), second.Url(kEventPath)}));
        service.SetServerListPath(iniPath.c_str());
    }
    // The ASSERT macros need a function returning void. A failure here leaves this helper alone,
    // not the test that called it, so the test still runs on and reports its own failures too.
    void WriteSections(const std::vector<stats_test::Section>& sections) {
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
    }
    // The service gets the address of this call's own copy of the flags, so nothing it might write
    // there carries over to the next submission.
    int Inst(const char* info = stats_test::kCallerInfo, int flags = 0, const char* code = "12040000") {
        return service.SubmitEventInst(code, info, &flags);
    }
    std::string OnlyBody(const HttpTestServer& server) {
        const auto requests = server.Requests();
        // Not fatal, since an ASSERT cannot be used in a function that returns a value. With no
        // request the empty string goes back and requests[0] is not touched.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? std::string() : requests[0].body;
    }

    HttpTestServer first;
    HttpTestServer second;
    testing_support::ScratchDir dir{L"ev"};
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    std::wstring iniPath = dir / L"Serverlist.ini";
    CDataStatisticsImp service;
};

TEST_F(EventSubmitTest, TheBodyIsTheCodeAndTheEncodedRecord) {
    EXPECT_EQ(Inst(), stats::kDone);
    const std::string body = OnlyBody(first);
    // Searching backwards from position 0 can match only at 0, so this asks whether the body
    // starts with the text. The body is printed on failure because the rest of it depends on the
    // machine.
    EXPECT_EQ(body.rfind("code=12040000&info=%7B%22Mac%22%3A", 0), 0u) << body;
    EXPECT_EQ(second.RequestCount(), 0u);  // the first server accepted
    const auto request = first.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kEventPath);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(EventSubmitTest, TheInfoIsOneJsonObjectLibraryMembersThenLineFeedThenTheCallers) {
    ASSERT_EQ(Inst(), stats::kDone);
    const std::string info = stats_test::DecodedInfo(OnlyBody(first));

    Json::Value parsed;
    // The library's half and the caller's half are each incomplete JSON; parsing the whole shows
    // that they join into one object.
    ASSERT_TRUE(testing_support::ParseJson(info, parsed)) << info;
    ASSERT_TRUE(parsed.isObject());

    const size_t lineFeed = info.find('\n');
    ASSERT_NE(lineFeed, std::string::npos);
    // The info has to come through unchanged up to the end, followed by nothing but the brace that
    // closes the object.
    EXPECT_EQ(info.substr(lineFeed + 1), std::string(stats_test::kCallerInfo) + "}");
    const std::string library = info.substr(0, lineFeed);

    // The exact text of the members is BuildRecordText's (event_record_test);
    // here the record shows the object's session id and the machine's facts
    // in their forms, in this order.
    const std::regex libraryForm("\\{\"Mac\":\"[^\"]*\",\"MachId\":\"[^\"]*\",\"OS\":\"[0-9]+\",\"Sessionid\":\"" +
                                 service.SessionId() + "\"");
    // regex_match must cover the whole text, so an additional member or another order fails. The
    // session id can go into the pattern unescaped because it is made of hexadecimal digits, as
    // checked below.
    EXPECT_TRUE(std::regex_match(library, libraryForm)) << library;
    const std::string machIdMember = parsed["MachId"].asString();
    const std::string sessionMember = parsed["Sessionid"].asString();
    EXPECT_TRUE(std::regex_match(machIdMember, std::regex("[0-9A-F]{16}"))) << machIdMember;
    EXPECT_TRUE(std::regex_match(sessionMember, std::regex("[0-9A-F]{8}"))) << sessionMember;
    // One address is six lower-case pairs joined by hyphens, such as 00-1a-2b-3c-4d-5e. Further
    // addresses follow after semicolons, and the outer question mark admits an empty list.
    const std::string mac = "[0-9a-f]{2}(-[0-9a-f]{2}){5}";
    EXPECT_TRUE(std::regex_match(parsed["Mac"].asString(), std::regex("(" + mac + "(;" + mac + ")*)?")))
        << parsed["Mac"].asString();
    // This member can come only from the caller's info, as the pattern above leaves no room for it
    // in the library's half.
    EXPECT_EQ(parsed["GVersion"].asString(), "2.0");
}

TEST_F(EventSubmitTest, TheSessionIdSetByTheCallerIsSent) {
    service.SetSessionId("Caller-Session");
    ASSERT_EQ(Inst(), stats::kDone);
    // The line feed in the searched text pins the session id as the last library member, directly
    // before the caller's part.
    EXPECT_NE(stats_test::DecodedInfo(OnlyBody(first)).find("\"Sessionid\":\"Caller-Session\"\n"),
              std::string::npos);
}

// Top-level member names of the library part, in the order written.
std::vector<std::string> LibraryMemberNames(const std::string& info) {
    Json::Value parsed;
    // Cutting at the line feed drops the caller's members together with the closing brace, so a
    // brace is added to make the library's half parse on its own.
    const std::string library = info.substr(0, info.find('\n')) + "}";
    if (!testing_support::ParseJson(library, parsed)) return {};
    std::vector<std::pair<size_t, std::string>> positions;
    // JsonCpp returns the names sorted, which says nothing about the order in the text; that order
    // comes from the position of each name.
    for (const std::string& name : parsed.getMemberNames()) {
        // The quotes and the colon keep a name from matching a longer one: "Mac" would otherwise
        // be found in "MachId", and "Memory" in "Memory_Total_Capacity".
        positions.emplace_back(library.find("\"" + name + "\":"), name);
    }
    // Pairs compare by their first element, so this sorts by position in the text.
    std::sort(positions.begin(), positions.end());
    std::vector<std::string> names;
    for (const auto& entry : positions) names.push_back(entry.second);
    return names;
}

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base. The other parameterised fixtures below do the
// same.
class HardwareFlagsTest : public EventSubmitTest, public ::testing::WithParamInterface<int> {};

TEST_P(HardwareFlagsTest, HardwareMembersAppearExactlyForTheBitsSet) {
    const int flags = GetParam();
    ASSERT_EQ(Inst(stats_test::kCallerInfo, flags), stats::kDone);
    // The list is built in the order the members are written. Flags 5, for example, give CPU, Mac,
    // MachId, OS, Sessionid, Video_Card.
    std::vector<std::string> expected;
    if (flags & 1) expected.push_back("CPU");
    expected.insert(expected.end(), {"Mac", "MachId"});
    if (flags & 2) expected.insert(expected.end(), {"Memory", "Memory_Total_Capacity"});
    expected.push_back("OS");
    expected.push_back("Sessionid");
    if (flags & 4) expected.push_back("Video_Card");
    EXPECT_EQ(LibraryMemberNames(stats_test::DecodedInfo(OnlyBody(first))), expected);
}

// Covers each combination of the three bits, and 9, which must give the same members as 1 because
// bit 8 brings nothing.
INSTANTIATE_TEST_SUITE_P(Bits, HardwareFlagsTest, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8 | 1),
                         [](const auto& info) { return "Flags" + std::to_string(info.param); });

struct ReplyCase {
    const char* name;
    const char* firstReply;
    int firstStatus;
    // 0 when the first server's reply ends the round, 1 when the body goes on to the second.
    size_t secondRequests;
};

class ReplyTest : public EventSubmitTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, OnlyTheAcceptanceMarkStopsTheRound) {
    first.SetReply(HttpReply::Answer(GetParam().firstStatus, GetParam().firstReply));
    // The result is the same in each case, because the second server accepts whatever the first
    // one turned down; the request counts tell the cases apart.
    EXPECT_EQ(Inst(), stats::kDone);
    EXPECT_EQ(first.RequestCount(), 1u);
    EXPECT_EQ(second.RequestCount(), GetParam().secondRequests);
    // OnlyBody reports a failure when a server got no request, so the bodies are compared only if
    // the second server was asked.
    if (second.RequestCount() == 1) {
        EXPECT_EQ(OnlyBody(second), OnlyBody(first));
    }
}

// The mark is matched as text, not as parsed JSON: a blank before the zero already makes it a
// refusal. The HTTP status plays no part, so the mark counts even with a 500.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(ReplyCase{"Accepted", "{\"error\":0}", 200, 0},
                      ReplyCase{"AcceptedWithMessage", "{\"error\":0,\"msg\":\"ok\"}", 200, 0},
                      ReplyCase{"MarkOnAnErrorStatusStillCounts", "{\"error\":0}", 500, 0},
                      ReplyCase{"BlankBeforeTheZero", "{\"error\": 0}", 200, 1},
                      ReplyCase{"ErrorOne", "{\"error\":1}", 200, 1},
                      ReplyCase{"EmptyReply", "", 200, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One server answers without the mark and the other drops the connection. Both count as not
// accepting, and each is asked just once.
TEST_F(EventSubmitTest, NoServerAcceptingGivesZero) {
    first.SetReply(HttpReply::Answer(200, "{\"error\":1}"));
    second.SetReply(HttpReply::Reset());
    EXPECT_EQ(Inst(), stats::kNotDone);
    EXPECT_EQ(first.RequestCount(), 1u);
    EXPECT_EQ(second.RequestCount(), 1u);
}

TEST_F(EventSubmitTest, ARefusedFirstServerHandsTheBodyToTheSecond) {
    testing_support::RefusedPort refused;
    // The refusing address takes the first place in the list, so the second server is reached only
    // if a failed connection does not end the round.
    WriteSections(stats_test::EventSections({refused.Url(kEventPath), second.Url(kEventPath)}));
    EXPECT_EQ(Inst(), stats::kDone);
    EXPECT_EQ(second.RequestCount(), 1u);
}

TEST_F(EventSubmitTest, ASilentFirstServerHandsTheBodyToTheSecondAfterItsThreeSeconds) {
    first.SetReply(HttpReply::NeverAnswer());
    // A steady clock, so that a change of the system time cannot disturb the measured span.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Inst(), stats::kDone);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(first.RequestCount(), 1u);
    // The body handed on is the one the silent server had received, not a record built anew with
    // other content.
    EXPECT_EQ(OnlyBody(second), first.Requests()[0].body);
    EXPECT_GE(seconds, 2.5);  // the total time-out, not a connect failure
    // Leaves about five seconds above the time-out for a slow machine, yet fails if the wait were
    // repeated twice more.
    EXPECT_LT(seconds, 8.0);
}

// An info with every member but GVersion, the install event's input keyword.
constexpr char kInfoWithoutGVersion[] = ",\"DVersion\":\"1.8\",\"GameID\":\"1\",\"AppVersion\":\"2\"";

// The server list a case submits with.
enum class ServerList {
    AsWritten,                 // both servers in every section
    SubmitKeywordNobodySends,  // the first server; every section asks for a member no one sends
    // The sections are written but list no address to post to.
    WithoutUrls,
    // The path names a file that was never created.
    Absent,
};

// A submission refused or not made before anything is posted.
struct NothingPostedCase {
    const char* name;
    ServerList serverList;
    // Takes the fixture's service, so that a case can choose the operation, the wide or narrow
    // overload and the null arguments.
    std::function<int(CDataStatisticsImp&)> submit;
    int expected;
};

void PrintTo(const NothingPostedCase& c, std::ostream* out) { *out << c.name; }

int InstWith(CDataStatisticsImp& service, const char* info) {
    int flags = 0;
    return service.SubmitEventInst("12040000", info, &flags);
}

class NothingPostedTest : public EventSubmitTest, public ::testing::WithParamInterface<NothingPostedCase> {};

TEST_P(NothingPostedTest, TheResultSaysWhyAndNoServerHearsOfIt) {
    switch (GetParam().serverList) {
        case ServerList::AsWritten:
            break;
        case ServerList::SubmitKeywordNobodySends: {
            // The address stays in the list, so that a missing request is due to the keyword and
            // not to the lack of a server.
            auto sections = stats_test::EventSections({first.Url(kEventPath)});
            for (auto& section : sections) section.submitKeywords = L"MachId;Mac;OS;NobodySendsThis";
            WriteSections(sections);
            break;
        }
        case ServerList::WithoutUrls:
            WriteSections(stats_test::EventSections({}));
            break;
        case ServerList::Absent:
            service.SetServerListPath((dir / L"absent.ini").c_str());
            break;
    }
    EXPECT_EQ(GetParam().submit(service), GetParam().expected);
    // The counts are unsigned, so the sum is zero only if both are.
    EXPECT_EQ(first.RequestCount() + second.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, NothingPostedTest,
    ::testing::Values(
        NothingPostedCase{"InstallEventWithoutGVersion", ServerList::AsWritten,
                          [](CDataStatisticsImp& s) { return InstWith(s, kInfoWithoutGVersion); },
                          stats::kEventInputMissing},
        // A null info is an empty text: it misses the input keywords.
        NothingPostedCase{"NullInfo", ServerList::AsWritten,
                          [](CDataStatisticsImp& s) {
                              int flags = 0;
                              return s.SubmitEventInst(L"12040000", nullptr, &flags);
                          },
                          stats::kEventInputMissing},
        NothingPostedCase{"NullInfoAndNullFlags", ServerList::AsWritten,
                          [](CDataStatisticsImp& s) { return s.SubmitEventInst(L"12040000", nullptr, nullptr); },
                          stats::kEventInputMissing},
        NothingPostedCase{"InstallEventMissingASubmitKeyword", ServerList::SubmitKeywordNobodySends,
                          [](CDataStatisticsImp& s) { return InstWith(s, stats_test::kCallerInfo); },
                          stats::kEventSubmitMissing},
        NothingPostedCase{"DownloadEventMissingASubmitKeyword", ServerList::SubmitKeywordNobodySends,
                          [](CDataStatisticsImp& s) {
                              int flags = 0;
                              // The temporary wide string lives until the end of the full
                              // expression, so its pointer holds for the whole call.
                              return s.SubmitEventDownload(
                                  L"12040000", base::FromUtf8(stats_test::kCallerInfo).c_str(), &flags);
                          },
                          stats::kEventSubmitMissing},
        NothingPostedCase{"InstallEventWithoutServerList", ServerList::Absent,
                          [](CDataStatisticsImp& s) { return InstWith(s, stats_test::kCallerInfo); },
                          stats::kNotDone},
        NothingPostedCase{"UpdateEventWithoutServerList", ServerList::Absent,
                          [](CDataStatisticsImp& s) {
                              // The outcome is kNotDone, the same as when no server accepts, so a
                              // caller cannot tell a missing list from refused posts.
                              int flags = 0;
                              return s.SubmitEventUpdt("12040000", stats_test::kCallerInfo, &flags);
                          },
                          stats::kNotDone},
        NothingPostedCase{"InstallEventWithoutUrls", ServerList::WithoutUrls,
                          [](CDataStatisticsImp& s) { return InstWith(s, stats_test::kCallerInfo); },
                          stats::kNotDone}),
    [](const auto& info) { return std::string(info.param.name); });

// The same info makes the install event return kEventInputMissing; the update event does not ask
// for GVersion.
TEST_F(EventSubmitTest, WithoutGVersionTheUpdateEventIsPosted) {
    int flags = 0;
    EXPECT_EQ(service.SubmitEventUpdt("12040000", kInfoWithoutGVersion, &flags), stats::kDone);
    EXPECT_EQ(first.RequestCount(), 1u);
}

TEST_F(EventSubmitTest, ASubmitKeywordMayComeFromTheCallersInfo) {
    auto sections = stats_test::EventSections({first.Url(kEventPath)});
    // Section 0 is the install event's. MachId comes from the library and GVersion from the
    // caller, so the keywords have to be looked for in the joined record.
    sections[0].submitKeywords = L"MachId;GVersion";
    WriteSections(sections);
    EXPECT_EQ(Inst(), stats::kDone);
}

// A plain TEST, because the fixture would set a path. The result relies on there being no usable
// Serverlist.ini beside the test program.
TEST(ServerListRuleTest, WithoutAPathTheProgramDirectoryIsUsed) {
    CDataStatisticsImp service;
    int flags = 0;
    EXPECT_EQ(service.SubmitEventInst("12040000", stats_test::kCallerInfo, &flags), stats::kNotDone);
    EXPECT_EQ(service.ServerListPath(), *stats::ProgramDirectory() + L"Serverlist.ini");
    // A fresh object, so that the download event has to find the default path itself instead of
    // meeting the one the install event left behind.
    CDataStatisticsImp other;
    EXPECT_EQ(other.SubmitEventDownload(L"1", L"", &flags), stats::kNotDone);
    EXPECT_EQ(other.ServerListPath(), *stats::ProgramDirectory() + L"Serverlist.ini");
}

TEST_F(EventSubmitTest, EachOperationUsesItsOwnSection) {
    HttpTestServer update, download;
    update.SetReply(HttpReply::Answer(200, kAccepted));
    download.SetReply(HttpReply::Answer(200, kAccepted));
    auto sections = stats_test::EventSections({first.Url(kEventPath)});
    // The sections stand in the order install, update, download. Giving the last two their own
    // servers shows by the counts which section an operation read.
    sections[1].urls = {update.Url("/updt")};
    sections[2].urls = {download.Url("/download")};
    WriteSections(sections);
    int flags = 0;
    EXPECT_EQ(service.SubmitEventUpdt(L"1", base::FromUtf8(stats_test::kCallerInfo).c_str(), &flags), stats::kDone);
    EXPECT_EQ(service.SubmitEventDownload("2", stats_test::kCallerInfo, &flags), stats::kDone);
    EXPECT_EQ(service.SubmitEventDownload(L"3", base::FromUtf8(stats_test::kCallerInfo).c_str(), &flags),
              stats::kDone);
    EXPECT_EQ(first.RequestCount(), 0u);
    EXPECT_EQ(update.RequestCount(), 1u);
    ASSERT_EQ(download.RequestCount(), 2u);
    // The ampersand ends the code, so that 2 cannot match a longer code such as 20. The narrow
    // call came first, so its request is the first recorded.
    EXPECT_EQ(download.Requests()[0].body.rfind("code=2&", 0), 0u);
    EXPECT_EQ(download.Requests()[1].body.rfind("code=3&", 0), 0u);
}

TEST_F(EventSubmitTest, NarrowTextsAreGbkAndGoOutAsUtf8) {
    // The blank after \xC4 also ends the hexadecimal escape; an "a" directly behind it would be
    // read as one more digit.
    const std::string info = std::string(stats_test::kCallerInfo) + ",\"ErrorMsg\":\"\xD6\xD0\xCE\xC4 a-b\"";
    ASSERT_EQ(Inst(info.c_str()), stats::kDone);
    const std::string body = OnlyBody(first);
    // The GBK pairs D6D0 and CEC4 become the UTF-8 bytes E4B8AD and E69687, the blank becomes %20
    // and the hyphen %2D. The closing %22%7D shows that nothing was cut off.
    EXPECT_NE(body.find("%22ErrorMsg%22%3A%22%E4%B8%AD%E6%96%87%20a%2Db%22%7D"), std::string::npos) << body;
    EXPECT_EQ(stats_test::DecodedInfo(body).find("\xD6\xD0"), std::string::npos);
}

TEST_F(EventSubmitTest, WideAndNarrowOverloadsPostTheSameRecord) {
    service.SetSessionId("fixed");
    ASSERT_EQ(Inst(), stats::kDone);
    int flags = 0;
    // The wide text is converted from UTF-8 while the narrow one is read as GBK, so equal bodies
    // need an info that reads alike in both, as ASCII does.
    ASSERT_EQ(service.SubmitEventInst(L"12040000", base::FromUtf8(stats_test::kCallerInfo).c_str(), &flags),
              stats::kDone);
    const auto requests = first.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, requests[1].body);
}

TEST_F(EventSubmitTest, CodeZeroIsNotPostedAsAnEvent) {
    // The result is left unchecked; what counts is that neither server gets a request.
    Inst(stats_test::kCallerInfo, 0, "0");
    EXPECT_EQ(first.RequestCount() + second.RequestCount(), 0u);
}

}  // namespace
