// The time limit and the reply-size limit of PostForm and HttpGet, and the
// reply-size limit of PostWithTimeouts.
#include "net/http_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/http_test_server.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr int kCurlOk = 0;
constexpr int kCurlWriteError = 23;
constexpr int kCurlTimedOut = 28;

struct LimitedRequest {
    const char* name;
    std::function<int(const std::string& url, std::string& response, const net::RequestLimits& limits)> perform;
};

const LimitedRequest kLimitedRequests[] = {
    {"PostForm", [](const std::string& url, std::string& r, const net::RequestLimits& limits) {
         return net::PostForm("c=1", url.c_str(), "a=1", r, 0, limits);
     }},
    {"HttpGet", [](const std::string& url, std::string& r, const net::RequestLimits& limits) {
         return net::HttpGet(url.c_str(), r, "c=1", 0, limits);
     }},
};

// The statistics post takes only the size limit; its time limits are its own.
const LimitedRequest kStatisticsPost = {
    "PostWithTimeouts", [](const std::string& url, std::string& r, const net::RequestLimits& limits) {
        return net::PostWithTimeouts(url.c_str(), "a=1", r, 3, 3, limits.maxReplyBytes);
    }};

net::RequestLimits TimeLimit(long ms) {
    net::RequestLimits limits;
    limits.timeLimitMs = ms;
    return limits;
}

net::RequestLimits ReplyLimit(std::size_t bytes) {
    net::RequestLimits limits;
    limits.maxReplyBytes = bytes;
    return limits;
}

// The limit every request of the program runs with: a minute, far more than
// any real reply takes, and no limit on the reply's size unless asked for.
TEST(RequestLimits, DefaultsAreAMinuteAndAnyReplySize) {
    EXPECT_EQ(60000, net::kRequestTimeLimitMs);
    const net::RequestLimits defaults;
    EXPECT_EQ(net::kRequestTimeLimitMs, defaults.timeLimitMs);
    EXPECT_EQ(net::kUnlimitedReply, defaults.maxReplyBytes);
}

// The same code path as the default minute, with a limit short enough for a test.
TEST(RequestLimits, ServerThatNeverAnswersIsGivenUpAtTheTimeLimit) {
    HttpTestServer server;
    server.SetReply(HttpReply::NeverAnswer());
    for (const LimitedRequest& request : kLimitedRequests) {
        SCOPED_TRACE(request.name);
        std::string response;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(kCurlTimedOut, request.perform(server.Url("/silent"), response, TimeLimit(500)));
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        EXPECT_GE(elapsed, 450u);
        EXPECT_LT(elapsed, 15000u);  // far below the default minute, even on a loaded machine
    }
}

// The data-send client fetches a failed request again, but not one whose reply was dropped.
TEST(RequestLimits, OnlyADroppedReplyCountsAsNotKept) {
    EXPECT_TRUE(net::ReplyWasNotKept(kCurlWriteError));
    EXPECT_FALSE(net::ReplyWasNotKept(kCurlOk));
    EXPECT_FALSE(net::ReplyWasNotKept(kCurlTimedOut));
    EXPECT_FALSE(net::ReplyWasNotKept(7));  // could not connect
}

TEST(RequestLimits, SlowReplyWithinTheTimeLimitArrives) {
    HttpTestServer server;
    HttpReply slow = HttpReply::Answer(200, "late but whole");
    slow.delayMs = 300;
    server.SetReply(slow);
    for (const LimitedRequest& request : kLimitedRequests) {
        SCOPED_TRACE(request.name);
        std::string response;
        EXPECT_EQ(kCurlOk, request.perform(server.Url("/slow"), response, TimeLimit(20000)));
        EXPECT_EQ("late but whole", response);
    }
}

TEST(RequestLimits, ReplyUpToTheSizeLimitIsKeptALongerOneIsDropped) {
    struct Case {
        const char* name;
        std::size_t bodyBytes;
        std::size_t fillBytes;  // streamed after the body
        std::size_t limit;
        int expectedResult;
        bool kept;
    };
    const Case cases[] = {
        {"exactly_at_the_limit", 100, 0, 100, kCurlOk, true},
        {"below_the_limit", 10, 0, 100, kCurlOk, true},
        {"one_byte_over", 101, 0, 100, kCurlWriteError, false},
        {"empty_reply_with_a_zero_limit", 0, 0, 0, kCurlOk, true},
        {"one_byte_with_a_zero_limit", 1, 0, 0, kCurlWriteError, false},
        {"streamed_far_beyond", 10, 50 * 1024 * 1024, 64 * 1024, kCurlWriteError, false},
    };
    HttpTestServer server;
    std::vector<LimitedRequest> requests(std::begin(kLimitedRequests), std::end(kLimitedRequests));
    requests.push_back(kStatisticsPost);
    for (const LimitedRequest& request : requests) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(request.name) + " " + c.name);
            HttpReply reply = HttpReply::Answer(200, std::string(c.bodyBytes, 'b'));
            reply.fillBytes = c.fillBytes;
            server.SetReply(reply);
            std::string response;
            EXPECT_EQ(c.expectedResult, request.perform(server.Url("/sized"), response, ReplyLimit(c.limit)));
            EXPECT_EQ(c.kept ? std::string(c.bodyBytes, 'b') : std::string(), response);
            if (!c.kept) {
                EXPECT_LT(response.capacity(), 64u);  // what was gathered is given back
            }
        }
    }
}

}  // namespace
