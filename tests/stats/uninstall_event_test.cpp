/*
 * Checks the texts that describe one event, from the wide JSON members to the fixed-size narrow
 * record. The payload tests start from the same basic fields, add error or survey texts and
 * compare the built string directly, after parsing or after conversion to GBK. The remaining tests
 * cover the survey bit string, the hardware flags chosen by event code, the cutting of long texts
 * and the version lookup.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <cstring>

#include "base/text.h"
#include "stats/uninstall_event.h"
#include "tests/support/test_json.h"

namespace {

using stats::EventPayloadFields;

// Leaves the error and survey texts unset, so the payload ends after GVersion unless a test adds
// them.
EventPayloadFields Basic() {
    EventPayloadFields fields;
    fields.machId = L"0x12345678, 0x9ABCDEF0";
    fields.appVersion = L"1.0.0.0";
    fields.gameId = L"1001";
    fields.gameVersion = L"2.3";
    return fields;
}

// The payload follows the record's own members inside one object.
Json::Value ParseAsMembers(const std::wstring& payload) {
    // The payload starts with a comma, so it parses only after an earlier member; "first" is there
    // for that.
    const std::string text = "{\"first\":1" + base::ToUtf8(payload) + "}";
    Json::Value value;
    EXPECT_TRUE(testing_support::ParseJson(text, value)) << text;
    return value;
}

TEST(EventPayload, WithoutTextsHasExactlyTheFiveMembersInOrder) {
    // Comparing the whole string also fixes the leading comma, the member order and the spelling
    // of the names, which a parsed object would not show. DVersion comes from the builder, not
    // from the fields.
    EXPECT_EQ(stats::BuildEventPayload(Basic()),
              L",\"DVersion\":\"1.8\",\"Machid\":\"0x12345678, 0x9ABCDEF0\",\"AppVersion\":\"1.0.0.0\","
              L"\"GameID\":\"1001\",\"GVersion\":\"2.3\"");
}

TEST(EventPayload, SurveyAndErrorMembersFollowWithTheIdAsAString) {
    EventPayloadFields fields = Basic();
    fields.errorText = L"太卡了";
    fields.surveyText = L"00000100000000000000";
    fields.surveyId = -7;
    const std::wstring payload = stats::BuildEventPayload(fields);
    // One unbroken search text proves that the three members are adjacent and in this order, and
    // that the number -7 is written in quotes.
    EXPECT_NE(payload.find(L",\"ErrorMsg\":\"太卡了\",\"survey\":\"00000100000000000000\",\"surveyid\":\"-7\""),
              std::wstring::npos)
        << base::ToUtf8(payload);
}

TEST(EventPayload, QuotesBackslashesAndLineEndsAreEscapedAndTheTextStaysWellFormed) {
    EventPayloadFields fields = Basic();
    fields.errorText = L"c:\\game\\a\"b.dat,拒绝访问。\r\n";
    const Json::Value members = ParseAsMembers(stats::BuildEventPayload(fields));
    EXPECT_EQ(members["ErrorMsg"].asString(), base::ToUtf8(fields.errorText));
    // The search text is a backslash and r, a backslash and n, then the closing quote: the line
    // end stays in the value, in escaped form.
    EXPECT_NE(stats::BuildEventPayload(fields).find(L"\\r\\n\""), std::wstring::npos);
}

// Escaping before the narrow conversion: the GBK trail byte 0x5C of 乗 (0x81
// 0x5C) is never mistaken for a backslash, so it is not doubled.
TEST(EventPayload, MultiByteCharactersSurviveTheGbkConversion) {
    EventPayloadFields fields = Basic();
    fields.errorText = L"乗\\";  // 0x81 0x5C in GBK, then a real backslash
    const std::string gbk = base::ToGbk(stats::BuildEventPayload(fields));
    // Three 0x5C bytes follow 0x81: the first belongs to the character, the other two are the one
    // real backslash after escaping.
    EXPECT_NE(gbk.find("\"ErrorMsg\":\"\x81\x5C\\\\\""), std::string::npos);
}

// The text is 20 characters long and bit n stands at index 19 - n: bit 15 is at index 4, bit 14 at
// index 5 and bit 0 at the end. Bit 20 has no place and is dropped, and zero gives twenty zeros,
// not an empty text.
TEST(SurveyAnswerText, WritesBit19FirstAndIgnoresHigherBits) {
    EXPECT_EQ(stats::SurveyAnswerText(0), "00000000000000000000");
    EXPECT_EQ(stats::SurveyAnswerText((1 << 0) | (1 << 15)), "00001000000000000001");
    EXPECT_EQ(stats::SurveyAnswerText(1 << 14), "00000100000000000000");
    EXPECT_EQ(stats::SurveyAnswerText((1 << 20) | (1 << 19)), "10000000000000000000");
}

TEST(EventHardwareFlags, AllThreeBlocksOnlyForTheUninstallCodes) {
    EXPECT_EQ(stats::EventHardwareFlags("12040000"), 7);
    EXPECT_EQ(stats::EventHardwareFlags("12050000"), 7);
    EXPECT_EQ(stats::EventHardwareFlags("12060000"), 7);
    EXPECT_EQ(stats::EventHardwareFlags("12990201"), 0);
    EXPECT_EQ(stats::EventHardwareFlags(""), 0);
}

TEST(EventRecord, TextsAreCutToTheirFieldWithoutSplittingACharacter) {
    std::string longError;
    for (int i = 0; i < 1500; ++i) longError += "\xD6\xD0";  // 中, two bytes each
    // The input is 3000 bytes. A cut at 2599 would leave the first byte of a character alone at
    // the end, so the text stops one byte earlier, at 2598. The null survey text becomes an empty
    // field.
    const stats::EventRecord record = stats::MakeEventRecord("12990201", nullptr, 0, longError.c_str());
    EXPECT_STREQ(record.code, "12990201");
    EXPECT_EQ(record.surveyText[0], '\0');
    EXPECT_EQ(std::strlen(record.errorText), 2598u);  // 1299 whole characters fit in 2599 bytes
    EXPECT_EQ(base::FromGbk(record.errorText), std::wstring(1299, L'中'));
}

TEST(GetProductVersionText, ReadsTheVersionResourceOrGivesNothing) {
    EXPECT_EQ(stats::GetProductVersionText(L"C:\\no\\such\\file.exe"), "");
    // Giving this test program a version resource would make the expectation below fail.
    const std::string own = stats::GetProductVersionText();  // this test program has no version resource
    EXPECT_EQ(own, "");
}

}  // namespace
