/*
 * Pins the exact bytes that event records are turned into before they are posted, and the replies
 * that count as accepted. Two tables drive the percent-encoder and the acceptance mark, and single
 * tests cover the JSON member writer and the final body. The pieces chain: the line feed that ends
 * the written members stays inside the record text and shows up as %0A in the encoded body.
 */
#include "stats/record_text.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

class UrlEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncodeTest, KeepsOnlyAsciiLettersAndDigits) {
    EXPECT_EQ(stats::UrlEncode(GetParam().input), GetParam().expected);
}

// Bytes are encoded one at a time, so the three UTF-8 bytes E4 B8 AD give three escapes. The NUL
// case passes its length of 3, because a plain literal would end the string after "a".
INSTANTIATE_TEST_SUITE_P(
    Bytes, UrlEncodeTest,
    ::testing::Values(
        EncodeCase{"LettersAndDigits", "AZaz09", "AZaz09"},
        EncodeCase{"BlankIsPercent20NeverPlus", "a b", "a%20b"},
        EncodeCase{"LineFeed", "\n", "%0A"},
        EncodeCase{"UnreservedMarksAreEncodedToo", "-._~", "%2D%2E%5F%7E"},
        EncodeCase{"JsonPunctuation", "{\"Mac\":", "%7B%22Mac%22%3A"},
        EncodeCase{"HighBytesUpperCaseHex", "\xE4\xB8\xAD\xff", "%E4%B8%AD%FF"},
        EncodeCase{"NulByte", std::string("a\0b", 3), "a%00b"}, EncodeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark is the nine characters "error":0 with both quotes. It may stand anywhere in the reply,
// but a blank after the colon or upper-case letters break the match.
struct MarkCase {
    const char* name;
    const char* reply;
    bool accepted;
};

class AcceptanceMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(AcceptanceMarkTest, OnlyTheExactNineCharacterMarkCounts) {
    EXPECT_EQ(stats::HasAcceptanceMark(GetParam().reply), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AcceptanceMarkTest,
    ::testing::Values(MarkCase{"Plain", "{\"error\":0}", true},
                      MarkCase{"WithMessage", "{\"error\":0,\"msg\":\"ok\"}", true},
                      MarkCase{"MarkInsideLongerText", "xx\"error\":0yy", true},
                      MarkCase{"BlankAfterColon", "{\"error\": 0}", false},
                      MarkCase{"OtherError", "{\"error\":1}", false},
                      MarkCase{"NoQuotes", "{error:0}", false},
                      MarkCase{"UpperCase", "{\"ERROR\":0}", false}, MarkCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The members are added out of order on purpose. "Mac" comes before "MachId" because a name that
// is a prefix of another sorts first.
TEST(WriteMembersTest, ObjectMembersInByteOrderWithoutBracesAndALineFeed) {
    Json::Value record(Json::objectValue);
    record["Sessionid"] = "ABCDEF01";
    record["OS"] = "611640";
    record["Mac"] = "00-11-22-33-44-55";
    record["MachId"] = "0123456789ABCDEF";
    EXPECT_EQ(stats::WriteMembers(record),
              "\"Mac\":\"00-11-22-33-44-55\",\"MachId\":\"0123456789ABCDEF\",\"OS\":\"611640\","
              "\"Sessionid\":\"ABCDEF01\"\n");
}

// Byte order puts 'B' (0x42) before 'a' (0x61), which an order that ignores case would swap.
TEST(WriteMembersTest, UpperCaseNamesSortBeforeLowerCase) {
    Json::Value record(Json::objectValue);
    record["a"] = 1;
    record["B"] = 2;
    record["Ab"] = 3;
    EXPECT_EQ(stats::WriteMembers(record), "\"Ab\":3,\"B\":2,\"a\":1\n");
}

TEST(WriteMembersTest, NestedValuesKeepTheirBracketsAndNumbersAreCompact) {
    Json::Value record(Json::objectValue);
    Json::Value entry(Json::objectValue);
    // 8589934592 is 2 to the power 33, so it would not fit a 32-bit number.
    entry["Memory_Capacity"] = Json::UInt64(8589934592ULL);
    entry["Memory_Type"] = "DDR-3";
    record["Memory"].append(entry);
    record["Memory_Total_Capacity"] = Json::Int64(-1);
    record["Empty"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(stats::WriteMembers(record),
              "\"Empty\":[],\"Memory\":[{\"Memory_Capacity\":8589934592,\"Memory_Type\":\"DDR-3\"}],"
              "\"Memory_Total_Capacity\":-1\n");
}

TEST(WriteMembersTest, EscapesQuoteBackslashAndControlsButKeepsOtherBytes) {
    Json::Value record(Json::objectValue);
    record["t"] = std::string("a\"b\\c\n\x01\xD6\xD0");  // ends in GBK bytes
    EXPECT_EQ(stats::WriteMembers(record), "\"t\":\"a\\\"b\\\\c\\n\\u0001\xD6\xD0\"\n");
}

// Only an object loses its outer brackets; with no members, nothing but the line feed is left.
TEST(WriteMembersTest, EmptyObjectGivesOnlyTheLineFeedAndArraysKeepBrackets) {
    EXPECT_EQ(stats::WriteMembers(Json::Value(Json::objectValue)), "\n");
    Json::Value list(Json::arrayValue);
    list.append("x");
    EXPECT_EQ(stats::WriteMembers(list), "[\"x\"]\n");
}

TEST(EventBodyTest, CodeIsPlainAndTheRecordTextIsEncodedUtf8) {
    // The caller's text brings its own leading comma, so it joins directly after the members and
    // their line feed.
    const std::wstring text = stats::EventRecordText("\"Mac\":\"a-b\"\n", L",\"G\":\"\u4e2d x\"");
    EXPECT_EQ(text, L"{\"Mac\":\"a-b\"\n,\"G\":\"\u4e2d x\"}");
    EXPECT_EQ(stats::EventBody(L"12040000", text),
              "code=12040000&info=%7B%22Mac%22%3A%22a%2Db%22%0A%2C%22G%22%3A%22%E4%B8%AD%20x%22%7D");
}

}  // namespace
