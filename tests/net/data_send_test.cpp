#include "net/data_send.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_wait.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;
using testing_support::RecordedRequest;
using testing_support::RefusedPort;
using testing_support::ScratchDir;

struct Delivery {
    int slot;  // which callback of the tables below ran
    std::string response;
    std::string body;
    std::string tag;
    DWORD thread;
};

// Everything the callbacks saw, in the order they ran.
class Deliveries {
public:
    void Add(Delivery delivery) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            all_.push_back(std::move(delivery));
        }
        changed_.notify_all();
    }
    std::vector<Delivery> WithTag(const std::string& tag) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Delivery> found;
        for (const auto& d : all_)
            if (d.tag == tag) found.push_back(d);
        return found;
    }
    std::vector<Delivery> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return all_;
    }
    bool WaitForTag(const std::string& tag, size_t count = 1, unsigned timeoutMs = 20000) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            size_t n = 0;
            for (const auto& d : all_) n += d.tag == tag ? 1 : 0;
            return n >= count;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Delivery> all_;
};

Deliveries deliveries;

template <int Slot>
void Record(void* response, void* body, void* tag) {
    deliveries.Add({Slot, *static_cast<std::string*>(response), *static_cast<std::string*>(body),
                    *static_cast<std::string*>(tag), ::GetCurrentThreadId()});
}

// The table the client is created with, and one it must ignore.
const DataSendCallback kTable[] = {&Record<0>, &Record<1>, &Record<2>, nullptr};
const DataSendCallback kOtherTable[] = {&Record<100>, &Record<101>, &Record<102>, &Record<103>, nullptr};

class DataSendTest : public testing::Test {
protected:
    static void SetUpTestSuite() { client = IDataSendUser::GetInstance(kTable); }

    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    // A GET whose delivery proves that everything queued before it was handled.
    void Drain() {
        const std::string tag = "drain-" + std::to_string(drains++);
        DataSend("", server.Url("/drain").c_str(), kTable, 0, 0, "", 0, tag.c_str());
        ASSERT_TRUE(deliveries.WaitForTag(tag));
    }

    static IDataSendUser* client;
    static int drains;
    HttpTestServer server;
};
IDataSendUser* DataSendTest::client = nullptr;
int DataSendTest::drains = 0;

std::vector<RecordedRequest> OnPath(const std::vector<RecordedRequest>& requests, const std::string& path) {
    std::vector<RecordedRequest> found;
    for (const auto& r : requests)
        if (r.path == path) found.push_back(r);
    return found;
}

TEST_F(DataSendTest, RequestsGoOutAsTheMethodSays) {
    struct Case {
        const char* name;
        int method;
        const char* body;
        const char* expectedMethod;
        const char* expectedTarget;
        const char* expectedBody;
    };
    const Case cases[] = {
        {"get_appends_question_mark_and_body", 0, "token=abc%20d", "GET", "/get1?token=abc%20d", ""},
        {"get_with_empty_body_requests_the_bare_url", 0, "", "GET", "/get2", ""},
        {"post_never_appends", 1, "token=abc&x=1", "POST", "/post1", "token=abc&x=1"},
        {"post_with_empty_body", 1, "", "POST", "/post2", ""},
    };
    server.SetHandler([](const RecordedRequest& r) { return HttpReply::Answer(200, "reply to " + r.path); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(c.expectedTarget).substr(0, std::string(c.expectedTarget).find('?'));
        const std::string tag = std::string("method-") + c.name;
        DataSend(c.body, server.Url(path).c_str(), kTable, 1, c.method, "", 0, tag.c_str());
        ASSERT_TRUE(deliveries.WaitForTag(tag));
        const auto seen = OnPath(server.Requests(), path);
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.expectedMethod, seen[0].method);
        EXPECT_EQ(c.expectedTarget, seen[0].target);
        EXPECT_EQ(c.expectedBody, seen[0].body);
        if (c.method != 0) {
            EXPECT_EQ("application/x-www-form-urlencoded;charset=UTF-8", seen[0].Header("Content-Type"));
        }
        const auto got = deliveries.WithTag(tag);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(1, got[0].slot);
        EXPECT_EQ("reply to " + path, got[0].response);
        EXPECT_EQ(c.body, got[0].body);
    }
}

TEST_F(DataSendTest, TagAndBodyComeBackUnchanged) {
    const std::string tags[] = {"", "plain", "blanks & ? = %41 \xe4\xb8\xad \t\r\n"};
    for (int method = 0; method <= 1; ++method) {
        for (const std::string& tag : tags) {
            SCOPED_TRACE("method " + std::to_string(method) + ", tag \"" + tag + "\"");
            const std::string uniqueTag = tag + "#" + std::to_string(method);
            const std::string body = "k=%E4%B8%AD&odd=a+b%26";
            DataSend(body.c_str(), server.Url("/tag").c_str(), kTable, 2, method, "", 0, uniqueTag.c_str());
            ASSERT_TRUE(deliveries.WaitForTag(uniqueTag));
            const auto got = deliveries.WithTag(uniqueTag);
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(body, got[0].body);
            EXPECT_EQ(2, got[0].slot);
        }
    }
}

TEST_F(DataSendTest, FailureIsRetriedOnceAndReachesTheCallbackOnce) {
    struct Case {
        const char* name;
        int failures;  // connections reset before the server answers
        const char* expectedResponse;
        size_t expectedRequests;
    };
    const Case cases[] = {
        {"success_at_once", 0, "answer 1", 1},
        {"fails_once_then_succeeds_with_the_second_response", 1, "answer 2", 2},
        {"fails_twice_gets_the_second_attempts_empty_response", 2, "", 2},
        {"fails_three_times_is_not_tried_a_third_time", 3, "", 2},
    };
    for (int method = 0; method <= 1; ++method) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (method ? " (POST)" : " (GET)"));
            server.ClearRequests();
            auto counter = std::make_shared<std::atomic<int>>(0);
            const int failures = c.failures;
            server.SetHandler([counter, failures](const RecordedRequest&) {
                const int n = ++*counter;
                return n <= failures ? HttpReply::Reset() : HttpReply::Answer(200, "answer " + std::to_string(n));
            });
            const std::string tag = std::string("retry-") + c.name + std::to_string(method);
            DataSend("q=1", server.Url("/retry").c_str(), kTable, 0, method, "", 0, tag.c_str());
            ASSERT_TRUE(deliveries.WaitForTag(tag));
            server.SetReply(HttpReply::Answer(200, "drain"));
            Drain();
            const auto got = deliveries.WithTag(tag);
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(c.expectedResponse, got[0].response);
            EXPECT_EQ("q=1", got[0].body);
            EXPECT_EQ(c.expectedRequests, OnPath(server.Requests(), "/retry").size());
        }
    }
}

TEST_F(DataSendTest, ReplyOverItsLimitReachesTheCallbackEmptyAndIsNotFetchedAgain) {
    struct Case {
        const char* name;
        std::size_t replyBytes;
        std::size_t limit;
        bool kept;
    };
    const Case cases[] = {
        {"at_the_limit", 64, 64, true},
        {"one_byte_over", 65, 64, false},
        {"unlimited", 200 * 1024, net::kUnlimitedReply, true},
    };
    for (int method = 0; method <= 1; ++method) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (method ? " (POST)" : " (GET)"));
            server.ClearRequests();
            server.SetReply(HttpReply::Answer(200, std::string(c.replyBytes, 'r')));
            const std::string tag = std::string("limit-") + c.name + std::to_string(method);
            net::DataSendWithReplyLimit("q=1", server.Url("/limited").c_str(), kTable, 0, method, "", 0, tag.c_str(),
                                        c.limit);
            ASSERT_TRUE(deliveries.WaitForTag(tag));
            // A second fetch would have come before the delivery.
            EXPECT_EQ(1u, OnPath(server.Requests(), "/limited").size());
            const auto got = deliveries.WithTag(tag);
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(c.kept ? std::string(c.replyBytes, 'r') : std::string(), got[0].response);
            EXPECT_EQ("q=1", got[0].body);
        }
    }
}

TEST_F(DataSendTest, RetriedRequestIsDeliveredAfterThoseBehindItThatSucceeded) {
    auto counter = std::make_shared<std::atomic<int>>(0);
    server.SetHandler([counter](const RecordedRequest& r) {
        if (r.path == "/flaky" && ++*counter == 1) return HttpReply::Reset();
        HttpReply reply = HttpReply::Answer(200, r.path);
        if (r.path == "/slow") reply.delayMs = 300;
        return reply;
    });
    // While the sender waits for the slow answer, both requests join the
    // queue, so that they are tried in the same pass.
    DataSend("", server.Url("/slow").c_str(), kTable, 0, 0, "", 0, "order-slow");
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    DataSend("", server.Url("/flaky").c_str(), kTable, 0, 0, "", 0, "order-flaky");
    DataSend("", server.Url("/steady").c_str(), kTable, 0, 0, "", 0, "order-steady");
    ASSERT_TRUE(deliveries.WaitForTag("order-flaky"));
    ASSERT_TRUE(deliveries.WaitForTag("order-steady"));
    std::vector<std::string> order;
    for (const auto& d : deliveries.All())
        if (d.tag.rfind("order-", 0) == 0) order.push_back(d.tag);
    EXPECT_EQ((std::vector<std::string>{"order-slow", "order-steady", "order-flaky"}), order);
}

TEST_F(DataSendTest, ManyRequestsAreDeliveredInQueueOrderEachOnce) {
    server.SetHandler([](const RecordedRequest& r) { return HttpReply::Answer(200, r.query); });
    const int count = 50;
    for (int i = 0; i < count; ++i)
        DataSend(("n=" + std::to_string(i)).c_str(), server.Url("/many").c_str(), kTable, 0, 0, "", 0, "many");
    ASSERT_TRUE(deliveries.WaitForTag("many", count));
    Drain();
    const auto got = deliveries.WithTag("many");
    ASSERT_EQ(static_cast<size_t>(count), got.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ("n=" + std::to_string(i), got[i].body);
        EXPECT_EQ("n=" + std::to_string(i), got[i].response);
    }
}

TEST_F(DataSendTest, CookieAndIncludeHeadersReachTheRequest) {
    server.SetReply(HttpReply::Answer(200, "body"));
    DataSend("a=1", server.Url("/cookie").c_str(), kTable, 0, 1, "sid=42; lang=zh", 1, "cookie-post");
    DataSend("a=1", server.Url("/cookie").c_str(), kTable, 0, 0, "sid=43", 0, "cookie-get");
    ASSERT_TRUE(deliveries.WaitForTag("cookie-get"));
    ASSERT_TRUE(deliveries.WaitForTag("cookie-post"));
    const auto seen = OnPath(server.Requests(), "/cookie");
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("sid=42; lang=zh", seen[0].cookies);
    EXPECT_EQ("sid=43", seen[1].cookies);
    EXPECT_EQ(0u, deliveries.WithTag("cookie-post")[0].response.find("HTTP/1.1 200 "));
    EXPECT_EQ("body", deliveries.WithTag("cookie-get")[0].response);
}

TEST_F(DataSendTest, SecondGetInstanceWithAnotherTableChangesNothing) {
    EXPECT_EQ(client, IDataSendUser::GetInstance(kOtherTable));
    EXPECT_EQ(client, IDataSendUser::GetInstance());
    DataSend("", server.Url("/table").c_str(), kOtherTable, 3, 0, "", 0, "other-table-3");
    DataSend("", server.Url("/table").c_str(), kOtherTable, 0, 0, "", 0, "other-table-0");
    ASSERT_TRUE(deliveries.WaitForTag("other-table-0"));
    Drain();
    EXPECT_EQ(0, deliveries.WithTag("other-table-0")[0].slot);  // the first table's entry 0
    EXPECT_TRUE(deliveries.WithTag("other-table-3").empty());   // the first table has no entry 3
}

TEST_F(DataSendTest, IgnoredCallsNeverReachACallback) {
    struct Case {
        const char* name;
        const char* url;
        int callbackIndex;
    };
    const std::string url = server.Url("/ignored");
    const Case cases[] = {
        {"null_url", nullptr, 0},
        {"empty_url", "", 0},
        {"callback_index_past_the_table", url.c_str(), 3},
        {"negative_callback_index", url.c_str(), -1},
    };
    for (const Case& c : cases) DataSend("a=1", c.url, kTable, c.callbackIndex, 0, "", 0, c.name);
    Drain();
    for (const Case& c : cases) EXPECT_TRUE(deliveries.WithTag(c.name).empty()) << c.name;
    EXPECT_EQ(2u, OnPath(server.Requests(), "/ignored").size());  // only those with a URL were sent
}

TEST_F(DataSendTest, NullTextsAreTakenAsEmpty) {
    DataSend(nullptr, server.Url("/nulls").c_str(), kTable, 0, 0, nullptr, 0, nullptr);
    Drain();
    ASSERT_EQ(1u, OnPath(server.Requests(), "/nulls").size());
    EXPECT_EQ("/nulls", OnPath(server.Requests(), "/nulls")[0].target);
}

TEST_F(DataSendTest, UploadResultReachesTheCallbackWhateverTheOutcome) {
    ScratchDir scratch(L"ds-upload");
    ASSERT_TRUE(testing_support::WriteBytes(scratch / L"up.txt", "payload"));
    const std::string file = base::ToAnsi(scratch / L"up.txt");
    RefusedPort refused;
    server.SetReply(HttpReply::Answer(200, "stored"));
    struct Case {
        const char* name;
        std::string url;
        const char* query;
        const char* expectedResponse;
    };
    const Case cases[] = {
        {"upload_with_query", server.Url("/upload"), "id=5", "stored"},
        {"upload_with_empty_query_goes_to_url_and_question_mark", server.Url("/upload0"), "", "stored"},
        {"failed_upload_still_reports", refused.Url("/upload"), "id=6", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileUpload(c.query, c.url.c_str(), file.c_str(), "", kOtherTable, 1, nullptr, nullptr, c.name);
        ASSERT_TRUE(deliveries.WaitForTag(c.name));
        const auto got = deliveries.WithTag(c.name);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(1, got[0].slot);
        EXPECT_EQ(c.query, got[0].body);
        EXPECT_EQ(c.expectedResponse, got[0].response);
    }
    const auto withQuery = OnPath(server.Requests(), "/upload");
    ASSERT_EQ(1u, withQuery.size());
    EXPECT_EQ("/upload?id=5", withQuery[0].target);
    const auto emptyQuery = OnPath(server.Requests(), "/upload0");
    ASSERT_EQ(1u, emptyQuery.size());
    EXPECT_EQ("/upload0?", emptyQuery[0].target);
    EXPECT_NE(std::string::npos, emptyQuery[0].body.find("name=\"fileKey\"; filename=\"up.txt\""));
}

TEST_F(DataSendTest, FileDownloadNeverCallsACompletionCallback) {
    ScratchDir scratch(L"ds-download");
    RefusedPort refused;
    server.SetReply(HttpReply::Answer(200, "downloaded bytes"));
    const size_t before = deliveries.All().size();
    const std::wstring good = scratch / L"a\\good.bin";
    const std::wstring failed = scratch / L"b\\failed.bin";
    FileDownload(server.Url("/dl").c_str(), good.c_str(), "", nullptr, nullptr);
    FileDownload(refused.Url("/dl").c_str(), failed.c_str(), "", nullptr, nullptr);
    // Wait for both transfers to have happened: the good file complete, the
    // failed one created (it is opened before its transfer starts).
    std::string bytes;
    testing_support::WaitUntil([&] { return testing_support::ReadBytes(good, bytes) && bytes == "downloaded bytes"; },
                               10000, 25);
    testing_support::WaitUntil([&] { return testing_support::FileExists(failed); }, 10000, 25);
    EXPECT_EQ("downloaded bytes", bytes);
    EXPECT_TRUE(testing_support::FileExists(failed));
    Drain();
    Drain();
    const auto all = deliveries.All();
    ASSERT_EQ(before + 2, all.size());  // only the two drains
    EXPECT_EQ(0u, all[before].tag.find("drain-"));
    EXPECT_EQ(0u, all[before + 1].tag.find("drain-"));
}

TEST_F(DataSendTest, CallbacksRunOnOneThreadThatIsNotTheCaller) {
    Drain();
    const auto all = deliveries.All();
    ASSERT_FALSE(all.empty());
    for (const auto& d : all) {
        EXPECT_NE(::GetCurrentThreadId(), d.thread) << d.tag;
        EXPECT_EQ(all[0].thread, d.thread) << d.tag;
    }
}

}  // namespace
