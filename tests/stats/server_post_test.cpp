// PostToServers against two real HTTP servers on 127.0.0.1: which replies
// accept a body, and that a reply longer than the program reads counts as no
// reply, so the body goes on to the next server.
#include "stats/server_post.h"

#include <gtest/gtest.h>

#include <string>

#include "net/http_request.h"
#include "stats/result_codes.h"
#include "tests/support/http_test_server.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

constexpr char kMark[] = "{\"error\":0}";

// The mark, then filler up to `bytes` in all.
HttpReply AcceptingReplyOf(std::size_t bytes) {
    return HttpReply::Streamed(kMark, bytes - (sizeof(kMark) - 1), ' ', "");
}

TEST(PostToServers, AReplyOverTheLimitIsNoReplyAndTheNextServerGetsTheBody) {
    struct Case {
        const char* name;
        HttpReply firstReply;
        bool firstAccepts;
    };
    const Case cases[] = {
        {"short_acceptance", HttpReply::Answer(200, kMark), true},
        {"acceptance_exactly_at_the_limit", AcceptingReplyOf(net::kReplyLimitBytes), true},
        {"acceptance_one_byte_over_the_limit", AcceptingReplyOf(net::kReplyLimitBytes + 1), false},
        {"acceptance_followed_by_300_megabytes", AcceptingReplyOf(300u * 1024 * 1024), false},
        {"refusal", HttpReply::Answer(200, "{\"error\":1}"), false},
    };
    HttpTestServer first;
    HttpTestServer second;
    second.SetReply(HttpReply::Answer(200, kMark));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first.SetReply(c.firstReply);
        first.ClearRequests();
        second.ClearRequests();
        EXPECT_EQ(stats::kDone, stats::PostToServers({first.Url("/a"), second.Url("/b")}, "code=1&info=x"));
        ASSERT_EQ(1u, first.RequestCount());
        EXPECT_EQ("code=1&info=x", first.Requests()[0].body);
        EXPECT_EQ(c.firstAccepts ? 0u : 1u, second.RequestCount());
    }
}

TEST(PostToServers, NoServerAcceptingAReplyOverTheLimitIsNotDone) {
    HttpTestServer only;
    only.SetReply(AcceptingReplyOf(net::kReplyLimitBytes + 1));
    EXPECT_EQ(stats::kNotDone, stats::PostToServers({"", only.Url("/a")}, "code=1&info=x"));
    EXPECT_EQ(1u, only.RequestCount());
}

}  // namespace
