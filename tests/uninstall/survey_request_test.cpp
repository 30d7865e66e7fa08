#include "uninstall/survey_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "net/http_request.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/uninstall/recording_survey_listener.h"
#include "uninstall/uninstall_context.h"

namespace {

using testing_support::ScratchDir;

// The longest survey reply the request reads; a longer one is no survey.
constexpr size_t kSurveyReplyLimit = net::kReplyLimitBytes;

// A valid one-question survey of exactly `bytes` bytes, made long by its title.
std::string SurveyReplyOfSize(size_t bytes, int surveyId) {
    const std::string head = R"({"active":true,"surveyId":)" + std::to_string(surveyId) + R"(,"survey":[{"title":")";
    const std::string tail = R"(","options":["x"]}]})";
    return head + std::string(bytes - head.size() - tail.size(), 'T') + tail;
}

// The survey request through the data-send client to a loopback server; its
// reply reaches the hand-over of the process's context. A reply is read up
// to its limit. Each request's outcome reaches the listener in request
// order, so a dropped reply shows as "no survey" before the next.
TEST(SurveyRequest, ReadsRepliesUpToTheReplyLimitAndDropsLongerOnes) {
    testing_support::HttpTestServer server;
    ScratchDir root(L"Context");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(testing_support::MakeDirectories(install));
    ASSERT_TRUE(testing_support::WriteUtf16File(
        install + L"\\installedFileList.txt",
        L"[game]\r\nchsName=G\r\nenName=None\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=" +
            base::FromUtf8(server.Url("/survey/")) + L"\r\n"));
    CUninstallContext context(install);
    ASSERT_TRUE(context.ConfigRead());
    uninstall_test::RecordingListener listener;
    context.Survey().SetListener(&listener);

    server.SetReply(testing_support::HttpReply::Answer(200, SurveyReplyOfSize(kSurveyReplyLimit + 1, 1)));
    uninstall::RequestSurvey(context.Config());
    ASSERT_TRUE(listener.WaitForOutcomes(1, 60000));
    EXPECT_EQ(listener.calls[0], nullptr) << "a reply one byte over the limit was read as a survey";
    EXPECT_FALSE(context.Survey().Arrived());
    EXPECT_EQ(server.RequestCount(), 1u) << "a reply beyond the limit was fetched again";

    server.SetReply(testing_support::HttpReply::Answer(200, SurveyReplyOfSize(kSurveyReplyLimit, 2)));
    uninstall::RequestSurvey(context.Config());
    ASSERT_TRUE(listener.WaitForOutcomes(2, 60000));
    ASSERT_TRUE(context.Survey().Arrived()) << "a reply of exactly the limit was dropped";
    const SurveyInfo& survey = context.Survey().Record();
    EXPECT_EQ(survey.surveyId, 2);
    ASSERT_EQ(survey.questions.size(), 1u);
    EXPECT_EQ(survey.questions[0].options, std::vector<std::wstring>{L"x"});
}

}  // namespace
