// The queued event list: AddEventDownloadSeveral and
// SubmitEventDownloadSeveral against real HTTP servers on 127.0.0.1.
// The count of queue requests is one for the whole process; every case
// leaves it at 0 (the case that locks it for good has a program of its own).
#include <winsock2.h>  // before windows.h, for the adapter list

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "stats/data_statistics_imp.h"
#include "stats/event_list.h"
#include "stats/event_queue.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "tests/stats/posted_form.h"
#include "tests/stats/server_list_file.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_json.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr char kListPath[] = "/launchersubmit/eventListSubmit";
// The reply that counts as acceptance; the case with the refused list answers {"error":1} instead.
constexpr char kAccepted[] = "{\"error\":0}";

// extra is glued to the end of the caller's text, so it has to bring its own leading comma, as in
// ,"N":4.
std::wstring Info(const std::string& extra = "") { return base::FromUtf8(stats_test::kCallerInfo + extra); }

class FillHardwareCaches : public ::testing::Environment {
public:
    void SetUp() override { stats_test::FillHardwareCachesWithAFirstEvent(); }
};
// Registered while the program's globals are set up, hence before RUN_ALL_TESTS, which runs SetUp
// once ahead of the first case. GoogleTest owns the object and deletes it; the pointer exists only
// to have the call made at namespace scope.
const auto* const fillHardwareCaches = ::testing::AddGlobalTestEnvironment(new FillHardwareCaches);

// The unparsed text is kept beside the parsed one because member order and the line feed in the
// middle can no longer be seen after parsing.
struct Element {
    std::string code;
    std::string infoText;
    Json::Value info;  // infoText parsed
};

// Servers, directory and service are new for each case, so queue and sequence numbers start
// afresh. The count of requests belongs to the process and outlives them, which is why it is
// checked at both ends of a case.
class EventListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A count left over from an earlier case would bring the refusal with 18 before the
        // twenty-first request.
        ASSERT_EQ(stats::PendingEventCount(), 0);
        listServer.SetReply(HttpReply::Answer(200, kAccepted));
        eventServer.SetReply(HttpReply::Answer(200, kAccepted));
        WriteSections(L"MachId;Mac;OS");
        service.SetServerListPath(iniPath.c_str());
    }
    void TearDown() override {
        // A case that left requests counted hands the count back to 0 with
        // one accepted list.
        if (stats::PendingEventCount() != 0 && stats::PendingEventCount() < stats::kMaxQueueRequests) {
            // The case may have left a server list whose keywords or URLs would stop the drain's
            // event, so a plain one is written first. The drain has to queue an event of its own,
            // since submitting an empty queue leaves the count as it is. At the limit even that
            // event would be refused, hence the upper bound in the condition.
            WriteSections(L"MachId");
            CDataStatisticsImp drain;
            drain.SetServerListPath(iniPath.c_str());
            int flags = 0;
            drain.AddEventDownloadSeveral(L"1", Info().c_str(), &flags);
            drain.SubmitEventDownloadSeveral();
        }
        EXPECT_EQ(stats::PendingEventCount(), 0);
    }
    // Replaces the whole server list. An empty listUrls stands for the one URL of listServer, so a
    // section without URLs cannot be asked for here. The ASSERT at the end leaves only this
    // helper; the calling case goes on.
    void WriteSections(const wchar_t* downloadSubmitKeywords, std::vector<std::string> listUrls = {}) {
        auto sections = stats_test::EventSections({eventServer.Url("/launchersubmit/eventInfoSubmit")});
        // Index 2 is the download section, whose keywords also govern the queued list.
        sections[2].submitKeywords = downloadSubmitKeywords;
        stats_test::Section list;
        list.name = L"SubmitEventDownloadSeveral";
        list.urls = listUrls.empty() ? std::vector<std::string>{listServer.Url(kListPath)} : listUrls;
        sections.push_back(list);
        ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
    }
    // flags comes by value and its address is passed on, so anything written through the pointer
    // is lost to the case.
    int Add(const std::wstring& code, const std::wstring& info, int flags = 0) {
        return service.AddEventDownloadSeveral(code.c_str(), info.c_str(), &flags);
    }
    // The elements of the one list posted to `server`.
    std::vector<Element> PostedList(const HttpTestServer& server) {
        // Expects exactly one request, so a case that posts a second list has to call
        // ClearRequests in between. The checks are EXPECTs with an early return because ASSERT
        // cannot be used in a function that returns a value.
        const auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        if (requests.empty()) return {};
        EXPECT_EQ(requests[0].path, kListPath);
        const std::string text = stats_test::DecodedOnlyField(requests[0].body, "data");
        // back() on an empty string is undefined; the question mark stands in for it and makes the
        // comparison fail.
        EXPECT_EQ(text.empty() ? '?' : text.back(), '\n');
        Json::Value list;
        EXPECT_TRUE(testing_support::ParseJson(text, list)) << requests[0].body;
        EXPECT_TRUE(list.isArray());
        std::vector<Element> elements;
        for (const Json::Value& item : list) {
            EXPECT_EQ(item.size(), 2u);
            Element element{item["code"].asString(), item["info"].asString(), Json::Value()};
            EXPECT_TRUE(testing_support::ParseJson(element.infoText, element.info)) << element.infoText;
            elements.push_back(element);
        }
        return elements;
    }
    // jsoncpp reads a missing member as 0 here, so these numbers alone don't prove that Sequence
    // was sent; the isUInt64 check in the first case does.
    std::vector<Json::UInt64> Sequences(const std::vector<Element>& elements) {
        std::vector<Json::UInt64> numbers;
        for (const Element& element : elements) numbers.push_back(element.info["Sequence"].asUInt64());
        return numbers;
    }

    HttpTestServer listServer;
    HttpTestServer eventServer;
    testing_support::ScratchDir dir{L"list"};
    // Built from dir, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::wstring iniPath = dir / L"Serverlist.ini";
    CDataStatisticsImp service;
};

TEST_F(EventListTest, TheListIsOneDataFieldOfElementsWithCodeAndRecordText) {
    ASSERT_EQ(Add(L"12040000", Info()), 1);
    ASSERT_EQ(Add(L"12050000", Info(",\"Extra\":\"a b\"")), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(eventServer.RequestCount(), 0u);
    // The start of the decoded text is [{"code":"12040000","info": with nothing between the
    // tokens.
    EXPECT_EQ(listServer.Requests()[0].body.rfind("data=%5B%7B%22code%22%3A%2212040000%22%2C%22info%22%3A", 0), 0u)
        << listServer.Requests()[0].body.substr(0, 80);

    const std::vector<Element> elements = PostedList(listServer);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].code, "12040000");
    EXPECT_EQ(elements[1].code, "12050000");
    const std::string& text = elements[0].infoText;
    EXPECT_EQ(text.rfind("{\"Mac\":", 0), 0u) << text;
    const size_t lineFeed = text.find('\n');
    // Has to stop the case: npos + 1 is 0, and the substr below would then take the whole text.
    ASSERT_NE(lineFeed, std::string::npos);
    EXPECT_EQ(text.substr(lineFeed + 1), std::string(stats_test::kCallerInfo) + "}");
    // The record's own members stand before the line feed, and what the caller passed follows it
    // unchanged up to the closing brace.
    for (const char* member : {"MachId", "OS", "Sequence", "Sessionid"}) {
        EXPECT_LT(text.find("\"" + std::string(member) + "\":"), lineFeed) << member;
    }
    EXPECT_EQ(elements[0].info["Sessionid"], service.SessionId());
    EXPECT_TRUE(elements[0].info["Sequence"].isUInt64());
    EXPECT_EQ(elements[1].info["Extra"], "a b");
}

// The five requests are (1, 0), (1, 0), (1, 1), (2, 0) and (1, 1) as code and flags. Copies are
// answered with 1 like the others, and the list holds the first of each kind in order: (1, 0), (1,
// 1), (2, 0).
TEST_F(EventListTest, TwoIdenticalEventsGiveOneElementAndDifferentFlagsTwo) {
    ASSERT_EQ(Add(L"1", Info()), 1);
    ASSERT_EQ(Add(L"1", Info()), 1);
    ASSERT_EQ(Add(L"1", Info(), 1), 1);
    ASSERT_EQ(Add(L"2", Info()), 1);
    ASSERT_EQ(Add(L"1", Info(), 1), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    const std::vector<Element> elements = PostedList(listServer);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_FALSE(elements[0].info.isMember("CPU"));
    EXPECT_TRUE(elements[1].info.isMember("CPU"));  // flags 1: the processors
    EXPECT_EQ(elements[2].code, "2");
}

// The number belongs to the object, not to the list or the process. The first list uses 0 to 2,
// the second goes on with 3 and 4 because the copy of event 4 is dropped before numbering, and a
// second object begins at 0 again.
TEST_F(EventListTest, SequenceNumbersStartAtZeroAndGoOnInTheNextListOfTheSameObject) {
    for (const wchar_t* code : {L"1", L"2", L"3"}) ASSERT_EQ(Add(code, Info()), 1);
    ASSERT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(Sequences(PostedList(listServer)), (std::vector<Json::UInt64>{0, 1, 2}));

    listServer.ClearRequests();
    ASSERT_EQ(Add(L"4", Info()), 1);
    ASSERT_EQ(Add(L"4", Info()), 1);  // a duplicate takes no number
    ASSERT_EQ(Add(L"5", Info()), 1);
    ASSERT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(Sequences(PostedList(listServer)), (std::vector<Json::UInt64>{3, 4}));

    CDataStatisticsImp other;
    other.SetServerListPath(iniPath.c_str());
    int flags = 0;
    listServer.ClearRequests();
    ASSERT_EQ(other.AddEventDownloadSeveral(L"6", Info().c_str(), &flags), stats::kDone);
    ASSERT_EQ(other.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(Sequences(PostedList(listServer)), (std::vector<Json::UInt64>{0}));
}

TEST_F(EventListTest, TheTwentyFirstRequestIsRefusedUntilAListIsPosted) {
    for (int i = 0; i < 20; ++i) {
        // Refused ones count as well.
        const int expected = i % 2 == 0 ? 1 : 11;
        // Even turns pass a complete text, made unique by N so that none is dropped as a copy; odd
        // turns miss input keywords and get 11. All 20 count, but only 10 are queued, the size of
        // the list checked below.
        ASSERT_EQ(Add(L"1", i % 2 == 0 ? Info(",\"N\":" + std::to_string(i)) : L",\"GameID\":\"1\""), expected) << i;
    }
    EXPECT_EQ(stats::PendingEventCount(), 20);
    EXPECT_EQ(Add(L"1", Info()), 18);
    EXPECT_EQ(Add(L"1", Info()), 18);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(PostedList(listServer).size(), 10u);
    EXPECT_EQ(stats::PendingEventCount(), 0);
    EXPECT_EQ(Add(L"1", Info()), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
}

TEST_F(EventListTest, TheCountIsSharedByEveryObjectOfTheProcess) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Add(L"1", Info()), 1);
    CDataStatisticsImp other;
    other.SetServerListPath(iniPath.c_str());
    int flags = 0;
    // The other object has queued nothing yet and is refused, because the 20 requests of service
    // have used up the shared count. Its own submission can't free it either: an empty queue posts
    // no list. Only the list of service does.
    EXPECT_EQ(other.AddEventDownloadSeveral(L"2", Info().c_str(), &flags), stats::kQueueFull);
    EXPECT_EQ(other.SubmitEventDownloadSeveral(), stats::kNotDone);  // its own queue is empty
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(other.AddEventDownloadSeveral(L"2", Info().c_str(), &flags), stats::kDone);
    EXPECT_EQ(other.SubmitEventDownloadSeveral(), stats::kDone);
}

TEST_F(EventListTest, AListNoServerAcceptsIsGoneAndTheCountStartsAgain) {
    testing_support::RefusedPort refused;
    listServer.SetReply(HttpReply::Answer(200, "{\"error\":1}"));
    // The URLs are tried in order: the first refuses the connection, the second answers with error
    // 1. The failed list is not kept for another attempt, and the count goes back to 0 as after an
    // accepted one.
    WriteSections(L"MachId;Mac;OS", {refused.Url(kListPath), listServer.Url(kListPath)});
    ASSERT_EQ(Add(L"1", Info()), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);
    EXPECT_EQ(listServer.RequestCount(), 1u);  // after the refused first URL
    EXPECT_EQ(stats::PendingEventCount(), 0);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);  // nothing left to send
    EXPECT_EQ(listServer.RequestCount(), 1u);
}

TEST_F(EventListTest, AnEmptyQueuePostsNothing) {
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);
    // This request stays counted at the end of the case, since neither submission has anything to
    // post; TearDown brings the count back to 0.
    ASSERT_EQ(Add(L"1", L",\"GameID\":\"1\""), 11);  // counted, not queued
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);
    EXPECT_EQ(listServer.RequestCount(), 0u);
    EXPECT_EQ(stats::PendingEventCount(), 1);
}

TEST_F(EventListTest, NullTextsAreRefusedWithZeroAndCounted) {
    int flags = 0;
    // The casts choose between the wide and the narrow overload; a bare nullptr would fit both.
    EXPECT_EQ(service.AddEventDownloadSeveral(static_cast<const wchar_t*>(nullptr), L"x", &flags), stats::kNotDone);
    EXPECT_EQ(service.AddEventDownloadSeveral(L"1", static_cast<const wchar_t*>(nullptr), &flags), stats::kNotDone);
    EXPECT_EQ(service.AddEventDownloadSeveral(static_cast<const char*>(nullptr), "x", &flags), stats::kNotDone);
    EXPECT_EQ(service.AddEventDownloadSeveral("1", static_cast<const char*>(nullptr), &flags), stats::kNotDone);
    EXPECT_EQ(stats::PendingEventCount(), 4);
    // An empty text is not null: it is checked, and misses the input keywords.
    EXPECT_EQ(service.AddEventDownloadSeveral("", "", &flags), stats::kEventInputMissing);
    // The flags pointer, unlike the texts, may be null. This sixth counted request is the only one
    // queued, so the list has one element.
    EXPECT_EQ(service.AddEventDownloadSeveral(L"1", Info().c_str(), nullptr), stats::kDone);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(PostedList(listServer).size(), 1u);
}

TEST_F(EventListTest, AMissingServerListGivesTwentyAndTheProgramDirectoryBecomesThePath) {
    CDataStatisticsImp unset;
    int flags = 0;
    // Holds only while no Serverlist.ini lies in the directory of the test program, for that is
    // where an object without a path looks. The path it tried stays set and can be read back.
    EXPECT_EQ(unset.AddEventDownloadSeveral(L"1", Info().c_str(), &flags), stats::kQueueNoServerList);
    EXPECT_EQ(unset.ServerListPath(), *stats::ProgramDirectory() + L"Serverlist.ini");
    service.SetServerListPath((dir / L"absent.ini").c_str());
    EXPECT_EQ(Add(L"1", Info()), 20);
}

TEST_F(EventListTest, TheQueueChecksUseTheDownloadSectionsInputKeywords) {
    auto sections = stats_test::EventSections({eventServer.Url("/e")});
    // The usual caller's text lacks OnlyThis and gets 11, while a text with nothing but OnlyThis
    // passes: the keywords come from the file and none are built in.
    sections[2].inputKeywords = L"OnlyThis";
    stats_test::Section list{L"SubmitEventDownloadSeveral", {listServer.Url(kListPath)}};
    sections.push_back(list);
    ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
    EXPECT_EQ(Add(L"1", Info()), 11);
    EXPECT_EQ(Add(L"1", L",\"OnlyThis\":1"), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
}

TEST_F(EventListTest, AnElementMissingASubmitKeywordIsLeftOutAndTakesNoNumber) {
    // Submit keywords are tested when the list is built, not when an event is queued, so all four
    // requests get 1. Events 1 and 3 then drop out, and 2 and 4 are numbered 0 and 1, without
    // gaps.
    WriteSections(L"MachId;Special");
    ASSERT_EQ(Add(L"1", Info()), 1);
    ASSERT_EQ(Add(L"2", Info(",\"Special\":\"1\"")), 1);
    ASSERT_EQ(Add(L"3", Info()), 1);
    ASSERT_EQ(Add(L"4", Info(",\"Special\":\"2\"")), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    const std::vector<Element> elements = PostedList(listServer);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].code, "2");
    EXPECT_EQ(elements[1].code, "4");
    EXPECT_EQ(Sequences(elements), (std::vector<Json::UInt64>{0, 1}));
}

// The list's elements are tested against the download section's submit
// keywords as the queue read them, whatever the object submitted since.
TEST_F(EventListTest, ASingleEventBetweenQueueAndListLeavesTheListsKeywordsAlone) {
    auto sections = stats_test::EventSections({eventServer.Url("/launchersubmit/eventInfoSubmit")});
    sections[0].submitKeywords = L"MachId;NobodySendsThis";
    sections[2].submitKeywords = L"MachId";
    stats_test::Section list{L"SubmitEventDownloadSeveral", {listServer.Url(kListPath)}};
    sections.push_back(list);
    ASSERT_TRUE(stats_test::WriteServerList(iniPath, sections));
    ASSERT_EQ(Add(L"1", Info()), 1);
    int flags = 0;
    // This event is tested against section 0 and fails on NobodySendsThis before anything is
    // posted. Were those keywords to replace the ones read for the queue, the list below would
    // lose its only element and return kEventSubmitMissing.
    EXPECT_EQ(service.SubmitEventInst(L"12040000", Info().c_str(), &flags), stats::kEventSubmitMissing);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(PostedList(listServer).size(), 1u);
    EXPECT_EQ(eventServer.RequestCount(), 0u);
}

// A list that comes out empty is used up like a posted one: the queue is emptied and the count
// returns to 0, so the next submission gives kNotDone. No sequence number is spent, and the next
// list starts at 0.
TEST_F(EventListTest, AListWhoseEveryElementMissesASubmitKeywordPostsNothingAndIsGone) {
    WriteSections(L"MachId;Special");
    ASSERT_EQ(Add(L"1", Info()), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kEventSubmitMissing);
    EXPECT_EQ(listServer.RequestCount(), 0u);
    EXPECT_EQ(stats::PendingEventCount(), 0);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kNotDone);
    WriteSections(L"MachId");
    ASSERT_EQ(Add(L"2", Info()), 1);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    EXPECT_EQ(Sequences(PostedList(listServer)), (std::vector<Json::UInt64>{0}));
}

TEST_F(EventListTest, NarrowTextsAreGbkAndBothOverloadsQueueTheSameEvent) {
    // The bytes D6 D0 are 中 in GBK. The wide call below passes the same text converted, and the
    // single element shows that the narrow overload arrives at the same characters. In the posted
    // list the letter is UTF-8, E4 B8 AD.
    const std::string gbkInfo = std::string(stats_test::kCallerInfo) + ",\"Msg\":\"\xD6\xD0\"";
    int flags = 0;
    ASSERT_EQ(service.AddEventDownloadSeveral("7", gbkInfo.c_str(), &flags), stats::kDone);
    ASSERT_EQ(service.AddEventDownloadSeveral(L"7", base::FromGbk(gbkInfo).c_str(), &flags), stats::kDone);
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    const std::vector<Element> elements = PostedList(listServer);
    ASSERT_EQ(elements.size(), 1u);  // the same event twice
    // Its Chinese letter arrives whatever the ANSI code page (here 1252).
    EXPECT_EQ(elements[0].info["Msg"], "\xE4\xB8\xAD");
}

TEST_F(EventListTest, AQueueRequestWaitsWhileTheListIsPosted) {
    // A manual-reset event, unset at first. The handler sets it once the list has reached the
    // server, and the reply held back for 500 ms keeps the submission under way while this thread
    // makes its request.
    const base::unique_handle posting(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(posting);
    listServer.SetHandler([&](const testing_support::RecordedRequest&) {
        ::SetEvent(posting.get());
        HttpReply reply = HttpReply::Answer(200, kAccepted);
        reply.delayMs = 500;
        return reply;
    });
    ASSERT_EQ(Add(L"1", Info()), 1);
    int submitted = -1;
    std::thread submitter([&] { submitted = service.SubmitEventDownloadSeveral(); });
    ASSERT_EQ(::WaitForSingleObject(posting.get(), 10000), WAIT_OBJECT_0);
    // Made while the list is on its way: it is counted and queued only after
    // the list has emptied the queue and reset the count.
    EXPECT_EQ(Add(L"2", Info()), 1);
    // submitted is written by the other thread and may be read only after the join. The count of 1
    // is event 2 alone: counted before the reset it would be 0 by now, and its event would have
    // gone with the emptied queue.
    submitter.join();
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(stats::PendingEventCount(), 1);
    listServer.ClearRequests();
    listServer.SetReply(HttpReply::Answer(200, kAccepted));
    EXPECT_EQ(service.SubmitEventDownloadSeveral(), stats::kDone);
    const std::vector<Element> elements = PostedList(listServer);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].code, "2");
}

struct DuplicateCase {
    const char* name;
    std::vector<stats::QueuedEvent> events;
    std::vector<stats::QueuedEvent> kept;
};

void PrintTo(const DuplicateCase& c, std::ostream* out) { *out << c.name; }

class RemoveDuplicateEventsTest : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(RemoveDuplicateEventsTest, LaterCopiesGoAndTheRestKeepTheirOrder) {
    // A copy, because GetParam gives a const reference and the function removes events in place.
    DuplicateCase c = GetParam();
    stats::RemoveDuplicateEvents(c.events);
    // Stops the case on a different size, since the loop indexes both vectors.
    ASSERT_EQ(c.events.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
        EXPECT_EQ(c.events[i].code, c.kept[i].code) << i;
        EXPECT_EQ(c.events[i].info, c.kept[i].info) << i;
        EXPECT_EQ(c.events[i].hardwareFlags, c.kept[i].hardwareFlags) << i;
    }
}

// The interleaved case has copies that are not neighbours, which comparing each event with the one
// before it would miss. In EachFieldMakesADifference the middle events differ from the first in
// code, info or flags and stay; only the fifth, equal to the first, goes.
INSTANTIATE_TEST_SUITE_P(
    Queues, RemoveDuplicateEventsTest,
    ::testing::Values(
        DuplicateCase{"Empty", {}, {}},
        DuplicateCase{"ThreeCopies", {{L"a", L"i", 1}, {L"a", L"i", 1}, {L"a", L"i", 1}}, {{L"a", L"i", 1}}},
        DuplicateCase{"EachFieldMakesADifference",
                      {{L"a", L"i", 0}, {L"b", L"i", 0}, {L"a", L"j", 0}, {L"a", L"i", 4}, {L"a", L"i", 0}},
                      {{L"a", L"i", 0}, {L"b", L"i", 0}, {L"a", L"j", 0}, {L"a", L"i", 4}}},
        DuplicateCase{"InterleavedCopies",
                      {{L"a", L"i", 0}, {L"b", L"i", 0}, {L"a", L"i", 0}, {L"b", L"i", 0}, {L"c", L"i", 0}},
                      {{L"a", L"i", 0}, {L"b", L"i", 0}, {L"c", L"i", 0}}},
        DuplicateCase{"InfosCompareExactly", {{L"a", L"i", 0}, {L"a", L"I", 0}}, {{L"a", L"i", 0}, {L"a", L"I", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Processors are the only hardware given, enough to show that flags 1 adds CPU and flags 0
// doesn't.
stats::MachineFacts ListFacts() {
    stats::MachineFacts facts;
    facts.machId = "0123456789ABCDEF";
    facts.macList = "m";
    facts.osText = "611640";
    Json::Value processor(Json::objectValue);
    processor["CPU_Name"] = "c";
    facts.processors["CPU"].append(processor);
    return facts;
}

// Counting starts at 5: event 1 gets 5, event 2 lacks Special and is left out without using a
// number, event 3 gets 6.
TEST(BuildEventListTest, ElementsAreNumberedOnFromTheFirstSequenceAndOneMissingAKeywordIsLeftOut) {
    const stats::EventList list =
        stats::BuildEventList({{L"1", L",\"Special\":1", 0}, {L"2", L",\"Other\":1", 0},
                               {L"3", L",\"Special\":\"中\"", 1}},
                              ListFacts(), "s", 5, {"MachId", "Special"});
    EXPECT_EQ(list.elementCount, 2u);
    EXPECT_EQ(list.body.rfind("data=%5B%7B%22code%22%3A%221%22%2C%22info%22%3A%22%7B%5C%22Mac%5C%22", 0), 0u)
        << list.body;
    // info is JSON text inside a JSON string, so its quotes arrive as \" and its line feed as a
    // backslash and an n, which the raw literals show as they are. The last \n is in an ordinary
    // literal: a real line feed after the array.
    EXPECT_EQ(stats_test::DecodedOnlyField(list.body, "data"),
              R"([{"code":"1","info":"{\"Mac\":\"m\",\"MachId\":\"0123456789ABCDEF\",\"OS\":\"611640\",)"
              R"(\"Sequence\":5,\"Sessionid\":\"s\"\n,\"Special\":1}"},)"
              R"({"code":"3","info":"{\"CPU\":[{\"CPU_Name\":\"c\"}],\"Mac\":\"m\",\"MachId\":\"0123456789ABCDEF\",)"
              R"(\"OS\":\"611640\",\"Sequence\":6,\"Sessionid\":\"s\"\n,\"Special\":\")"
              "\xE4\xB8\xAD"
              R"(\"}"}])"
              "\n");
}

// With no element left the body is an empty string, not a data field holding an empty array.
TEST(BuildEventListTest, WithoutAnElementThereIsNoBody) {
    const stats::EventList list =
        stats::BuildEventList({{L"1", L",\"Other\":1", 0}}, ListFacts(), "s", 0, {"Special"});
    EXPECT_EQ(list.elementCount, 0u);
    EXPECT_EQ(list.body, "");
}

TEST(BuildListElementTest, CodeAndRecordTextAreGbkOrNothingWhenAKeywordIsMissing) {
    // The element itself still holds GBK, é as A8 A6; the UTF-8 seen in the case with the numbered
    // elements belongs to the finished body. A text lacking a keyword, as {} lacks a, gives no
    // value at all.
    const std::optional<Json::Value> element = stats::BuildListElement(L"中", L"{\"a\":\"é\"}", {"a"});
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->getMemberNames(), (std::vector<std::string>{"code", "info"}));
    EXPECT_EQ((*element)["code"].asString(), "\xD6\xD0");
    EXPECT_EQ((*element)["info"].asString(), "{\"a\":\"\xA8\xA6\"}");
    EXPECT_FALSE(stats::BuildListElement(L"1", L"{}", {"a"}).has_value());
}

}  // namespace
