// The record text and body of one event, built from literal machine facts:
// member names, their order, the hardware parts each flag brings, the
// sequence number of a list element, the GBK texts and the body's encoding.
#include "stats/event_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/text.h"

namespace {

using Words = std::vector<std::string>;

// The processors, memory and video card parts stay unset here, so records built from these facts
// show the plain members alone, whatever the flags ask for.
stats::MachineFacts Facts() {
    stats::MachineFacts facts;
    facts.machId = "0123456789ABCDEF";
    facts.macList = "00-11-22-33-44-55;66-77-88-99-aa-bb";
    facts.ipList = "10.0.0.2;192.168.1.4";  // the device report's; no event record carries it
    facts.osText = "611640";
    return facts;
}

// Adds the three hardware parts, each under the member names it has in the record. CPU_Name is set
// before CPU_Architecture, while the expected texts list them in name order, so the order of
// insertion must not show.
stats::MachineFacts FactsWithHardware() {
    stats::MachineFacts facts = Facts();
    Json::Value processor(Json::objectValue);
    processor["CPU_Name"] = "Processor \xB2\xE2";  // GBK of 测
    processor["CPU_Architecture"] = "x86";
    facts.processors["CPU"].append(processor);
    Json::Value module(Json::objectValue);
    // 8589934592 is 2 to the 33rd, which does not fit in 32 bits: a narrowing to 32 bits anywhere
    // on the way would print 0. The total below holds the same number as a signed value and must
    // give the same digits.
    module["Memory_Capacity"] = Json::UInt64(8589934592ULL);
    module["Memory_Type"] = "DDR3";
    facts.memory["Memory"].append(module);
    facts.memory["Memory_Total_Capacity"] = Json::Int64(8589934592LL);
    Json::Value card(Json::objectValue);
    card["Video_Card_Name"] = "Card";
    card["Video_Card_Memory_Capacity"] = Json::UInt(268435456);
    facts.videoCards["Video_Card"].append(card);
    return facts;
}

// Starts with a comma because the record copies it right behind its own members and a line feed;
// the closing brace is the record's.
constexpr wchar_t kInfo[] = L",\"GameID\":\"1\"";

// The members every record has, as written.
constexpr wchar_t kPlainMembers[] =
    L"\"Mac\":\"00-11-22-33-44-55;66-77-88-99-aa-bb\",\"MachId\":\"0123456789ABCDEF\",\"OS\":\"611640\","
    L"\"Sessionid\":\"01234567\"";
constexpr wchar_t kCpu[] = L"\"CPU\":[{\"CPU_Architecture\":\"x86\",\"CPU_Name\":\"Processor 测\"}]";
constexpr wchar_t kMemory[] =
    L"\"Memory\":[{\"Memory_Capacity\":8589934592,\"Memory_Type\":\"DDR3\"}],\"Memory_Total_Capacity\":8589934592";
constexpr wchar_t kVideo[] =
    L"\"Video_Card\":[{\"Video_Card_Memory_Capacity\":268435456,\"Video_Card_Name\":\"Card\"}]";
// This and the next text are kPlainMembers cut in two where the memory members belong: by name,
// "MachId" comes before "Memory" and "Memory_Total_Capacity" before "OS".
constexpr wchar_t kMacMachId[] = L"\"Mac\":\"00-11-22-33-44-55;66-77-88-99-aa-bb\",\"MachId\":\"0123456789ABCDEF\"";
constexpr wchar_t kOsSession[] = L"\"OS\":\"611640\",\"Sessionid\":\"01234567\"";

std::wstring Joined(const std::vector<std::wstring>& members) {
    std::wstring text;
    // The emptiness test runs before the append, so the first member gets no comma: {A, B} gives
    // "A", then "A,B".
    for (const std::wstring& member : members) text += (text.empty() ? L"" : L",") + member;
    return text;
}

struct FlagsCase {
    const char* name;
    int flags;
    std::wstring expected;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// case.
void PrintTo(const FlagsCase& c, std::ostream* out) { *out << c.name; }

class RecordTextFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(RecordTextFlagsTest, EachFlagBringsItsHardwarePartInNameOrder) {
    EXPECT_EQ(stats::BuildRecordText(FactsWithHardware(), GetParam().flags, "01234567", kInfo), GetParam().expected);
}

// Bit 1 brings the processors, 2 the memory and 4 the video cards. The last case is 25, of which
// only bit 1 has a meaning, so it expects the same text as flags 1.
INSTANTIATE_TEST_SUITE_P(
    Flags, RecordTextFlagsTest,
    ::testing::Values(
        FlagsCase{"None", 0, L"{" + std::wstring(kPlainMembers) + L"\n,\"GameID\":\"1\"}"},
        FlagsCase{"Processors", 1, L"{" + Joined({kCpu, kPlainMembers}) + L"\n,\"GameID\":\"1\"}"},
        FlagsCase{"Memory", 2, L"{" + Joined({kMacMachId, kMemory, kOsSession}) + L"\n,\"GameID\":\"1\"}"},
        FlagsCase{"VideoCards", 4, L"{" + Joined({kPlainMembers, kVideo}) + L"\n,\"GameID\":\"1\"}"},
        FlagsCase{"All", 7, L"{" + Joined({kCpu, kMacMachId, kMemory, kOsSession, kVideo}) + L"\n,\"GameID\":\"1\"}"},
        FlagsCase{"OtherBitsAreIgnored", 8 | 16 | 1, L"{" + Joined({kCpu, kPlainMembers}) + L"\n,\"GameID\":\"1\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Flags 7 ask for three parts that Facts() lacks; none may appear as a null or empty member.
TEST(RecordTextTest, AFlagWhosePartWasNotReadAddsNothing) {
    EXPECT_EQ(stats::BuildRecordText(Facts(), 7, "01234567", kInfo),
              L"{" + std::wstring(kPlainMembers) + L"\n,\"GameID\":\"1\"}");
}

TEST(RecordTextTest, AListElementCarriesItsSequenceNumberBeforeTheSessionId) {
    // Zero is a real sequence number: it is written, while the calls without the last argument
    // give no Sequence member.
    EXPECT_EQ(stats::BuildRecordText(Facts(), 0, "01234567", kInfo, 0),
              L"{" + std::wstring(kMacMachId) + L",\"OS\":\"611640\",\"Sequence\":0,\"Sessionid\":\"01234567\"" +
                  L"\n,\"GameID\":\"1\"}");
    // The largest unsigned 64-bit number; a signed conversion would print -1. The empty info
    // leaves the line feed directly before the brace.
    EXPECT_EQ(stats::BuildRecordText(Facts(), 0, "s", L"", 18446744073709551615ULL),
              L"{" + std::wstring(kMacMachId) +
                  L",\"OS\":\"611640\",\"Sequence\":18446744073709551615,\"Sessionid\":\"s\"\n}");
}

// Library members are escaped, so the quote in the session id gains a backslash, while the quotes
// in the info stay as given.
TEST(RecordTextTest, GbkSessionIdsArriveAsTheirCharactersAndQuotesAreEscaped) {
    EXPECT_EQ(stats::BuildRecordText(Facts(), 0, "\xBB\xE1\xBB\xB0\"x", L",\"a\":\"b\""),
              L"{" + std::wstring(kMacMachId) + L",\"OS\":\"611640\",\"Sessionid\":\"会话\\\"x\"\n,\"a\":\"b\"}");
}

// The final brace is the record's own, added even when the info makes the whole invalid JSON.
TEST(RecordTextTest, EmptyFactsStillGiveEveryMemberAndTheInfoIsCopiedAsItIs) {
    EXPECT_EQ(stats::BuildRecordText(stats::MachineFacts{}, 7, "", L"not json {"),
              L"{\"Mac\":\"\",\"MachId\":\"\",\"OS\":\"\",\"Sessionid\":\"\"\nnot json {}");
}

struct BodyCase {
    const char* name;
    Words submitKeywords;
    bool posted;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class EventRecordTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(EventRecordTest, TheBodyIsMadeOnlyWhenEverySubmitKeywordOccurs) {
    const std::wstring text = L"{\"Mac\":\"00-1a\",\"MachId\":\"0123456789ABCDEF\",\"OS\":\"611640\","
                              L"\"Sessionid\":\"01234567\"\n,\"GVersion\":\"2 中\"}";
    const std::optional<std::string> body = stats::BuildEventRecord(L"12040000", text, GetParam().submitKeywords);
    // Fatal on purpose: a mismatch here would make the comparison of the body meaningless.
    ASSERT_EQ(body.has_value(), GetParam().posted);
    // The refused cases end here, as there is no body to dereference.
    if (!body) return;
    EXPECT_EQ(*body,
              "code=12040000&info=%7B%22Mac%22%3A%2200%2D1a%22%2C%22MachId%22%3A%220123456789ABCDEF%22%2C%22OS%22%3A"
              "%22611640%22%2C%22Sessionid%22%3A%2201234567%22%0A%2C%22GVersion%22%3A%222%20%E4%B8%AD%22%7D");
}

// A keyword may be found in either half of the text: GVersion stands after the line feed, among
// the caller's members. An empty list demands nothing.
INSTANTIATE_TEST_SUITE_P(
    Keywords, EventRecordTest,
    ::testing::Values(BodyCase{"NoKeywords", {}, true}, BodyCase{"TheBuiltInOnes", {"MachId", "Mac", "OS"}, true},
                      BodyCase{"OneFromTheCallersInfo", {"MachId", "GVersion"}, true},
                      BodyCase{"OneNobodySends", {"MachId", "NobodySendsThis"}, false},
                      BodyCase{"LetterCaseCounts", {"MACHID"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The code keeps its space and its raw UTF-8 bytes, while the braces of the info become %7B and
// %7D.
TEST(EventRecordTest, TheCodeGoesOutAsUtf8WithoutEncoding) {
    EXPECT_EQ(stats::BuildEventRecord(L"1 中", L"{}", {}),
              std::optional<std::string>("code=1 \xE4\xB8\xAD&info=%7B%7D"));
}

}  // namespace
