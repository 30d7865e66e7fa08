// What a reply far over its limit costs the 32-bit process: a survey server
// that streams 300 MB must leave memory within a few megabytes of a normal
// survey, and the reply must not be fetched twice. A program of its own, so
// that the peak it reads is this test's.
#include "net/data_send.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/http_test_server.h"
#include "tests/support/test_process.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kSurveyLimit = net::kReplyLimitBytes;  // what the survey request asks for

std::mutex replyLock;
std::condition_variable replyArrived;
std::vector<std::string> replies;  // guarded by replyLock

void OnReply(void* response, void* /*body*/, void* /*tag*/) {
    {
        std::lock_guard<std::mutex> lock(replyLock);
        replies.push_back(*static_cast<const std::string*>(response));
    }
    replyArrived.notify_all();
}

const DataSendCallback kCallbacks[] = {&OnReply, nullptr};

bool WaitForReplies(std::size_t count) {
    std::unique_lock<std::mutex> lock(replyLock);
    return replyArrived.wait_for(lock, std::chrono::seconds(120), [&] { return replies.size() >= count; });
}

TEST(ReplyMemory, HugeSurveyReplyIsDroppedWithoutHoldingItAndFetchedOnce) {
    HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    const std::string survey = R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})";

    server.SetReply(HttpReply::Answer(200, survey));
    net::DataSendWithReplyLimit("token=t", server.Url("/survey/1").c_str(), kCallbacks, 0, 0, "", 0, "",
                                kSurveyLimit);
    ASSERT_TRUE(WaitForReplies(1));
    const SIZE_T normalPeak = testing_support::PeakWorkingSet(::GetCurrentProcess());
    ASSERT_NE(0u, normalPeak);

    // A valid survey whose title is 300 MB long.
    server.SetReply(HttpReply::Streamed(R"({"active":true,"surveyId":7,"survey":[{"title":")", 300 * kMegabyte, 't',
                                        R"(","options":["x"]}]})"));
    server.ClearRequests();
    net::DataSendWithReplyLimit("token=t", server.Url("/survey/2").c_str(), kCallbacks, 0, 0, "", 0, "",
                                kSurveyLimit);
    ASSERT_TRUE(WaitForReplies(2));
    const SIZE_T hugePeak = testing_support::PeakWorkingSet(::GetCurrentProcess());

    std::printf("peak working set: %.1f MB after a normal survey, %.1f MB after a 300 MB reply\n",
                normalPeak / double(kMegabyte), hugePeak / double(kMegabyte));
    EXPECT_LT(hugePeak, normalPeak + 8 * kMegabyte);
    std::lock_guard<std::mutex> lock(replyLock);
    EXPECT_EQ(survey, replies[0]);
    EXPECT_EQ("", replies[1]);
    EXPECT_EQ(1u, server.RequestCount());  // a second fetch would have come before the delivery
}

}  // namespace
