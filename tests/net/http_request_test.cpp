/*
 * Runs the net request, upload and download functions against an HttpTestServer and checks both
 * ends: what the server recorded, and the code, response text or file the caller is left with. A
 * table of adapters gives three request functions one signature, so that rules they share are
 * tested in one loop. Timing tests wrap a call in a stopwatch, and transfer tests pass callbacks
 * that log progress or abort. A test sets the server's reply before it makes the call, and reads
 * the recorded requests after the call has returned.
 */
#include "net/http_request.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/text.h"
#include "tests/net/stderr_capture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;
using testing_support::RecordedRequest;
using testing_support::RefusedPort;
using testing_support::ScratchDir;

// These equal libcurl's CURLE_OK, CURLE_COULDNT_CONNECT, CURLE_OPERATION_TIMEDOUT and
// CURLE_ABORTED_BY_CALLBACK. The functions under test return them as plain int.
constexpr int kCurlOk = 0;
constexpr int kCurlCouldntConnect = 7;
constexpr int kCurlTimedOut = 28;
constexpr int kCurlAbortedByCallback = 42;

// Every request function, in one form: (url, body, response, includeHeaders).
struct RequestKind {
    const char* name;
    std::function<int(const std::string& url, std::string& response, int includeHeaders)> perform;
};

// The adapters hide the different argument orders. PostWithTimeouts has no switch for headers, so
// its adapter drops the third argument, and a caller that asks for headers has to leave that entry
// out.
const RequestKind kRequestKinds[] = {
    {"PostForm", [](const std::string& url, std::string& r, int h) { return net::PostForm("c=1", url.c_str(), "a=1", r, h); }},
    {"HttpGet", [](const std::string& url, std::string& r, int h) { return net::HttpGet(url.c_str(), r, "c=1", h); }},
    {"PostWithTimeouts",
     [](const std::string& url, std::string& r, int) { return net::PostWithTimeouts(url.c_str(), "a=1", r, 3, 3); }},
};

TEST(HttpRequest, PostFormSendsTheBodyUnchangedWithTheFormContentType) {
    HttpTestServer server;
    std::string response;
    // The body already holds escapes and a plus sign. Encoding it a second time would turn %E4
    // into %25E4, which the exact comparison below would catch.
    EXPECT_EQ(kCurlOk, net::PostForm("k=v", server.Url("/form").c_str(), "name=%E4%B8%AD&x=a+b", response, 0));
    const auto requests = server.Requests();
    // ASSERT stops the test here when nothing arrived; indexing an empty list below would be
    // undefined.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/form", requests[0].target);
    EXPECT_EQ("name=%E4%B8%AD&x=a+b", requests[0].body);
    EXPECT_EQ("application/x-www-form-urlencoded;charset=UTF-8", requests[0].Header("Content-Type"));
    // libcurl sends a User-Agent only when one is set, so this holds as long as PostForm sets
    // none.
    EXPECT_FALSE(requests[0].HasHeader("User-Agent"));
}

TEST(HttpRequest, HttpGetIsAPlainGetOfTheGivenTarget) {
    HttpTestServer server;
    std::string response;
    EXPECT_EQ(kCurlOk, net::HttpGet(server.Url("/survey/7?token=abc").c_str(), response, "k=v", 0));
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    // The query string has to stay part of the target; a request for /survey/7 alone would fail
    // here.
    EXPECT_EQ("/survey/7?token=abc", requests[0].target);
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    EXPECT_EQ("", requests[0].body);
}

TEST(HttpRequest, PostWithTimeoutsUsesTheDefaultFormTypeAndNoCookies) {
    HttpTestServer server;
    std::string response;
    EXPECT_EQ(kCurlOk, net::PostWithTimeouts(server.Url("/launchersubmit/eventInfoSubmit").c_str(),
                                             "code=12040000&info=%22a%22", response, 3, 3));
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("code=12040000&info=%22a%22", requests[0].body);
    // This is the type libcurl adds to a form POST by itself. It has no charset, unlike the one
    // PostForm sends, so the two must not be unified without changing what the server sees.
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
}

TEST(HttpRequest, NullBodyIsPostedAsAnEmptyBody) {
    HttpTestServer server;
    std::string response;
    // For libcurl, null post fields mean that the body comes from the read callback. A null body
    // therefore has to reach it as an explicit empty one, and the Content-Length of 0 shows that
    // it did.
    EXPECT_EQ(kCurlOk, net::PostForm("", server.Url("/a").c_str(), nullptr, response, 0));
    EXPECT_EQ(kCurlOk, net::PostWithTimeouts(server.Url("/b").c_str(), nullptr, response, 3, 3));
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests) {
        EXPECT_EQ("POST", request.method);
        EXPECT_EQ("0", request.Header("Content-Length"));
        EXPECT_EQ("", request.body);
    }
}

TEST(HttpRequest, StatusIsNeverExaminedAndHeadersComeFirstWhenAsked) {
    struct Case {
        const char* name;
        int status;
        int includeHeaders;
    };
    const Case cases[] = {
        {"ok_body_only", 200, 0},
        {"not_found_with_body_is_success_with_that_body", 404, 0},
        {"server_error_with_body_is_success_with_that_body", 500, 0},
        {"include_headers_starts_with_the_status_line", 200, 1},
        {"include_headers_on_not_found", 404, 1},
    };
    HttpTestServer server;
    for (const RequestKind& kind : kRequestKinds) {
        for (const Case& c : cases) {
            // The adapter ignores the flag here, so the response would hold no status line and the
            // header checks would fail.
            if (c.includeHeaders != 0 && std::string(kind.name) == "PostWithTimeouts") continue;
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            server.SetReply(HttpReply::Answer(c.status, "page body"));
            // The text put in beforehand shows that the functions append to the response and do
            // not replace it. Callers that reuse a string must clear it first.
            std::string response = "kept:";
            EXPECT_EQ(kCurlOk, kind.perform(server.Url("/x"), response, c.includeHeaders));
            if (c.includeHeaders != 0) {
                // Position 0 means that nothing stands between the old text and the status line.
                // For 404 the response has to begin with "kept:HTTP/1.1 404 "; the reason phrase
                // after it is left open.
                EXPECT_EQ(0u, response.find("kept:HTTP/1.1 " + std::to_string(c.status) + " ")) << response;
                const std::string end = "\r\n\r\npage body";
                // The tail is 13 characters long, so in a response of 100 characters it has to
                // start at 87. This proves that the body follows the blank line and that nothing
                // comes after it.
                EXPECT_EQ(response.size() - end.size(), response.rfind(end)) << response;
            } else {
                EXPECT_EQ("kept:page body", response);
            }
        }
    }
}

// Two failures are covered: a port that refuses the connection, and a server that resets it. Only
// the first is pinned to an exact code; for the second any code but success will do.
TEST(HttpRequest, FailuresAreLibcurlCodes) {
    HttpTestServer server;
    server.SetReply(HttpReply::Reset());
    RefusedPort refused;
    for (const RequestKind& kind : kRequestKinds) {
        SCOPED_TRACE(kind.name);
        std::string response;
        EXPECT_EQ(kCurlCouldntConnect, kind.perform(refused.Url("/x"), response, 0));
        // The functions append, so the string is emptied to make the last check speak of the reset
        // call alone.
        response.clear();
        EXPECT_NE(kCurlOk, kind.perform(server.Url("/reset"), response, 0));
        EXPECT_EQ("", response);
    }
}

// Runs the work on the calling thread and divides the counter's ticks by its ticks per second:
// 30,000,000 ticks at 10,000,000 per second give 3.0. Both sides are cast first, because integer
// division would lose the fraction.
double SecondsOf(const std::function<void()>& work) {
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    work();
    ::QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

TEST(PostWithTimeouts, ServerThatNeverAnswersTimesOutAfterTheLimit) {
    HttpTestServer server;
    server.SetReply(HttpReply::NeverAnswer());
    std::string response;
    // -1 is none of the expected codes, so the comparison below can pass only with a value the
    // call returned.
    int result = -1;
    const double seconds = SecondsOf([&] { result = net::PostWithTimeouts(server.Url("/").c_str(), "a=1", response, 3, 3); });
    EXPECT_EQ(kCurlTimedOut, result);
    // The limits passed are 3 and 3. The lower bound leaves half a second for timer differences,
    // and the upper one allows for a slow machine while still proving that the call gives up.
    EXPECT_GE(seconds, 2.5);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(1u, server.RequestCount());  // it was connected and sent
}

TEST(PostWithTimeouts, RefusedPortFailsAtOnce) {
    RefusedPort refused;
    std::string response;
    int result = -1;
    const double seconds = SecondsOf([&] { result = net::PostWithTimeouts(refused.Url("/").c_str(), "a=1", response, 3, 3); });
    EXPECT_EQ(kCurlCouldntConnect, result);
    // Staying below 2.5 seconds shows that the refusal itself ended the call, not the limit of 3.
    EXPECT_LT(seconds, 2.5);
}

// Has the shape of libcurl's progress callback: the caller's pointer, then download total and
// current, then upload total and current. A return value other than 0 makes libcurl stop the
// transfer with code 42.
int AbortAtOnce(void*, double, double, double, double) { return 1; }

// Passed to UploadFile as an untyped pointer and written through during the transfer, so it has to
// outlive the call.
struct ProgressLog {
    int calls = 0;
    double uploaded = 0;
};
int RecordProgress(void* data, double, double, double, double uploaded) {
    auto* log = static_cast<ProgressLog*>(data);
    ++log->calls;
    log->uploaded = uploaded;
    // 0 lets the transfer go on.
    return 0;
}

TEST(UploadFile, SendsTheFileAsPartFileKeyWithItsBaseName) {
    HttpTestServer server;
    server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
    ScratchDir scratch(L"upload");
    ASSERT_TRUE(testing_support::WriteBytes(scratch / L"report.txt", "line one\nline two\n"));
    std::string response;
    ProgressLog log;
    // UploadFile takes a narrow path, so the wide scratch path is converted to the ANSI code page
    // first.
    EXPECT_EQ(kCurlOk, net::UploadFile(&log, server.Url("/up?id=3").c_str(), "k=v",
                                       base::ToAnsi(scratch / L"report.txt").c_str(), response, &RecordProgress));
    EXPECT_EQ("{\"error\":0}", response);
    // A count above 0 shows that both the callback and its data pointer were passed through.
    EXPECT_GT(log.calls, 0);
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/up?id=3", requests[0].target);
    // The boundary is generated for each request, so only the text before it can be compared.
    EXPECT_EQ(0u, requests[0].Header("Content-Type").find("multipart/form-data; boundary="));
    EXPECT_NE(std::string::npos,
              requests[0].body.find("Content-Disposition: form-data; name=\"fileKey\"; filename=\"report.txt\""));
    // The blank line ends the part's headers, and the last CRLF belongs to the boundary that
    // follows. In between, the file's bare line feeds must arrive as they are, not as CRLF pairs.
    EXPECT_NE(std::string::npos, requests[0].body.find("\r\n\r\nline one\nline two\n\r\n"));
    EXPECT_EQ("k=v", requests[0].cookies);
}

TEST(UploadFile, AbortedByItsProgressCallbackWritesTheOneLine) {
    HttpTestServer server;
    ScratchDir scratch(L"upload");
    ASSERT_TRUE(testing_support::WriteBytes(scratch / L"big.bin", std::string(256 * 1024, 'z')));
    std::string response;
    // Capturing has to begin before the upload, which writes its message during the call.
    net_test::StderrCapture capture;
    const int result = net::UploadFile(nullptr, server.Url("/up?").c_str(), "k=v",
                                       base::ToAnsi(scratch / L"big.bin").c_str(), response, &AbortAtOnce);
    // Comparing the whole text proves that exactly one line was written. The part after the colon
    // is libcurl's own wording for code 42.
    EXPECT_EQ("curl_easy_perform() failed: Operation was aborted by an application callback\n", capture.Finish());
    EXPECT_EQ(kCurlAbortedByCallback, result);
}

TEST(UploadFile, MissingFileFailsWithTheLine) {
    HttpTestServer server;
    std::string response;
    net_test::StderrCapture capture;
    const int result = net::UploadFile(nullptr, server.Url("/up?").c_str(), "k=v", "C:\\no\\such\\file.bin",
                                       response, nullptr);
    const std::string written = capture.Finish();
    EXPECT_NE(kCurlOk, result);
    // Only the fixed beginning is checked; the reason after it and the exact code are left open.
    EXPECT_EQ(0u, written.find("curl_easy_perform() failed: ")) << written;
    EXPECT_EQ(0u, server.RequestCount());
}

struct DownloadProgress {
    double downloaded = 0;
    double abortAfter = -1;  // abort once more than this arrived; never when negative
};
// Returns 1, which aborts, once more than abortAfter bytes have arrived. With abortAfter 0, a
// report of 0 bytes continues and a report of 1 byte aborts. A negative value fails the first
// test, so the transfer runs to its end.
int WatchDownload(void* data, double, double downloaded, double, double) {
    auto* progress = static_cast<DownloadProgress*>(data);
    progress->downloaded = downloaded;
    return progress->abortAfter >= 0 && downloaded > progress->abortAfter ? 1 : 0;
}

TEST(DownloadToFile, WhateverTheServerSendsLandsInTheFileItsFoldersMade) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // The first body holds a zero byte, so its length of 10 is given: 6 letters, the zero, CR, LF
    // and 0xFF. Without it the string would end after "binary". The 404 row shows that an error
    // page is stored like any other body.
    const Case cases[] = {
        {"file_body", 200, std::string("binary\0\r\n\xff", 10)},
        {"error_page_stays_in_the_file", 404, "<html>not found</html>"},
        {"empty_body_gives_an_empty_file", 200, ""},
    };
    HttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetReply(HttpReply::Answer(c.status, c.body));
        // A fresh folder for each case means that one\two has to be created anew and that no bytes
        // of the previous case can be read back.
        ScratchDir scratch(L"download");
        const std::wstring target = scratch / L"one\\two\\file.bin";
        net::DownloadToFile(server.Url("/file").c_str(), target.c_str(), "k=v", nullptr, nullptr);
        std::string bytes;
        ASSERT_TRUE(testing_support::ReadBytes(target, bytes));
        EXPECT_EQ(c.body, bytes);
    }
}

TEST(DownloadToFile, AbortedMidwayLeavesThePartialFile) {
    HttpTestServer server;
    HttpReply reply = HttpReply::Answer(200, std::string(1024 * 1024, 'd'));
    // The reply stops after 64 KiB of its 1 MiB and waits 5 seconds, which gives the callback time
    // to abort while no more than that has been sent. This is where the upper bound below comes
    // from.
    reply.pauseAfterBytes = 64 * 1024;
    reply.pauseMs = 5000;
    server.SetReply(reply);
    ScratchDir scratch(L"download");
    const std::wstring target = scratch / L"partial.bin";
    DownloadProgress progress;
    // 0 asks for an abort at the first report of any data.
    progress.abortAfter = 0;
    net::DownloadToFile(server.Url("/big").c_str(), target.c_str(), "k=v", &WatchDownload, &progress);
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadBytes(target, bytes));
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LE(bytes.size(), 64u * 1024);
    EXPECT_EQ(std::string(bytes.size(), 'd'), bytes);
}

TEST(DownloadToFile, NoRequestWhenTheFileCannotBeOpened) {
    HttpTestServer server;
    ScratchDir scratch(L"download");
    ASSERT_TRUE(testing_support::MakeDirectories(scratch / L"taken"));
    ASSERT_TRUE(testing_support::WriteBytes(scratch / L"plain", "x"));
    // The first target is itself a folder; the second needs a folder below a plain file. Neither
    // can be opened for writing.
    const std::wstring unopenable[] = {scratch / L"taken", scratch / L"plain\\below\\file.bin"};
    for (const std::wstring& target : unopenable) {
        net::DownloadToFile(server.Url("/file").c_str(), target.c_str(), "k=v", nullptr, nullptr);
    }
    // Holds only if the file is opened before the request is sent. With the order reversed, the
    // server would have counted the requests.
    EXPECT_EQ(0u, server.RequestCount());
}

}  // namespace
