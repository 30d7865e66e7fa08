#include <gtest/gtest.h>

#include <string>

#include "uninstall/survey_reply.h"

namespace {

using uninstall::ParseSurveyReply;

TEST(ParseSurveyReply, ReadsActiveSurveyWithQuestionsAndOptionsInOrder) {
    const auto survey = ParseSurveyReply(
        R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]},)"
        R"({"title":"\u4e3a\u4ec0\u4e48","options":[]}]})");
    ASSERT_TRUE(survey.has_value());
    EXPECT_TRUE(survey->active);
    EXPECT_EQ(survey->surveyId, 7);
    ASSERT_EQ(survey->questions.size(), 2u);
    EXPECT_EQ(survey->questions[0].title, L"A");
    EXPECT_EQ(survey->questions[0].options, (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(survey->questions[1].title, L"为什么");
    EXPECT_TRUE(survey->questions[1].options.empty());
}

TEST(ParseSurveyReply, ActiveWithoutQuestionsIsStillASurvey) {
    for (const char* reply : {R"({"active":true,"surveyId":3,"survey":[]})", R"({"active":true})"}) {
        const auto survey = ParseSurveyReply(reply);
        ASSERT_TRUE(survey.has_value()) << reply;
        EXPECT_TRUE(survey->questions.empty());
    }
}

TEST(ParseSurveyReply, UnusableRepliesCountAsNoSurvey) {
    const std::string cases[] = {
        "",
        "not json",
        "[1,2,3]",
        R"([{"active":true,"surveyId":7}])",
        R"({"active":false,"surveyId":7,"survey":[]})",
        R"({"surveyId":7,"survey":[{"title":"A","options":["x"]}]})",
        R"({"active":"true","survey":[]})",
        R"({"active":1,"survey":[]})",
        R"({"active":true,"surveyId":"7","survey":[]})",
        R"({"active":true,"survey":{"title":"A"}})",
        R"({"active":true,"survey":[{"title":5,"options":["x"]}]})",
        R"({"active":true,"survey":[{"title":{"a":1},"options":["x"]}]})",
        R"({"active":true,"survey":[{"title":"A","options":[1,2]}]})",
        R"({"active":true,"survey":[{"title":"A","options":[{},{}]}]})",
        R"({"active":true,"survey":[{"title":"A","options":"x"}]})",
        R"({"active":true,"survey":["A"]})",
        std::string(100000, '['),
    };
    for (const std::string& reply : cases) {
        EXPECT_FALSE(ParseSurveyReply(reply).has_value()) << reply.substr(0, 80);
    }
}

TEST(ParseSurveyReply, LargeAndMalformedTextIsReadWithoutHarm) {
    std::string many = R"({"active":true,"surveyId":1,"survey":[)";
    for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + R"({"title":"q","options":["a","b"]})";
    many += "]}";
    auto survey = ParseSurveyReply(many);
    ASSERT_TRUE(survey.has_value());
    EXPECT_EQ(survey->questions.size(), 10000u);

    const std::string longTitle(1 << 20, 'T');
    survey = ParseSurveyReply(R"({"active":true,"survey":[{"title":")" + longTitle + R"(","options":[]}]})");
    ASSERT_TRUE(survey.has_value());
    EXPECT_EQ(survey->questions[0].title.size(), longTitle.size());

    survey = ParseSurveyReply("{\"active\":true,\"survey\":[{\"title\":\"\xFF\xFE\xC3\",\"options\":[]}]}");
    ASSERT_TRUE(survey.has_value());  // invalid UTF-8 becomes replacement characters, never a crash
    survey = ParseSurveyReply(
        "{\"active\":true,\"surveyId\":7,\"survey\":[{\"title\":\"\xFF\xFE\xC3\",\"options\":[\"\x80\"]}]}");
    ASSERT_TRUE(survey.has_value());
    ASSERT_EQ(survey->questions.size(), 1u);
    EXPECT_FALSE(survey->questions[0].title.empty());
    EXPECT_EQ(survey->questions[0].options.size(), 1u);
}

TEST(ComposeSurveyRequest, AppendsTheGameIdAndRefusesWhatDoesNotFit) {
    const auto request = uninstall::ComposeSurveyRequest("http://127.0.0.1:9/survey/", "1001", "tok");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->url, "http://127.0.0.1:9/survey/1001");
    EXPECT_EQ(request->body, "token=tok");
    EXPECT_FALSE(uninstall::ComposeSurveyRequest("http://127.0.0.1:9/", "", "tok"));
    EXPECT_FALSE(uninstall::ComposeSurveyRequest("http://127.0.0.1:9/", "1001", ""));
    EXPECT_FALSE(uninstall::ComposeSurveyRequest("http://127.0.0.1:9/" + std::string(250, 'p'), "1001", "t"));
    EXPECT_FALSE(uninstall::ComposeSurveyRequest("http://127.0.0.1:9/", "1", std::string(254, 't')));
    EXPECT_TRUE(uninstall::ComposeSurveyRequest("http://127.0.0.1:9/", "1", std::string(253, 't')));
}

TEST(SurveyMask, RowOneChoiceOneIsBit15AndMissingRowsGiveZeros) {
    bool selected[4][4] = {};
    selected[0][1] = true;  // row 1, choice y
    EXPECT_EQ(uninstall::SurveyMask(1, selected), 0x4000);
    selected[3][3] = true;
    EXPECT_EQ(uninstall::SurveyMask(4, selected), 0x4001);
    EXPECT_EQ(uninstall::SurveyMask(1, selected), 0x4000);  // row 4 has no question
    bool all[4][4];
    for (auto& row : all) for (bool& b : row) b = true;
    EXPECT_EQ(uninstall::SurveyMask(4, all), 0xFFFF);
    EXPECT_EQ(uninstall::SurveyMask(2, all), 0xFF00);
}

TEST(NormalizeOtherReason, LineBreaksAndBlankRunsBecomeOneBlank) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a\r\nb  c", L"a b c"},
        {L"a\r", L"a "},
        {L"\r\r\n", L" \n"},  // the second CR goes with the first
        {L"x     y", L"x y"},
        {L"\r\n\r\n  z", L" z"},
        {L"", L""},
        {L"no change", L"no change"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uninstall::NormalizeOtherReason(c.in), c.out) << ::testing::PrintToString(std::wstring(c.in));
    }
}

}  // namespace
