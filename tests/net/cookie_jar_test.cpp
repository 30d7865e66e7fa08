#include "net/cookie_jar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/text.h"
#include "net/http_request.h"
#include "tests/net/cookie_folder_redirect.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;
using testing_support::ScratchDir;

std::wstring JarPath() { return net::CookieJarWidePath(); }

std::string JarBytes() {
    std::string bytes;
    testing_support::ReadBytes(JarPath(), bytes);
    return bytes;
}

HttpReply SettingCookie(const std::string& cookie) {
    HttpReply reply = HttpReply::Answer(200, "ok");
    reply.setCookies = {cookie + "; Path=/"};
    return reply;
}

// The cookies folder is the redirected one, whose name the ANSI code page
// cannot spell: libcurl gets the path in UTF-8.
TEST(CookieJarPath, IsTheCookiesFolderAndTheFileName) {
    const std::wstring expected = net_test::RedirectedCookiesFolder() + L"\\VazeClientCookie.txt";
    EXPECT_EQ(expected, net::CookieJarWidePath());
    EXPECT_EQ(base::ToUtf8(expected), net::CookieJarPath());
    EXPECT_NE(std::string::npos, net::CookieJarPath().find("\xe6\x9b\xb2\xe5\xa5\x87"));  // its first two letters
    EXPECT_EQ(net::CookieJarPath(), net::CookieJarPath());
}

// One request of each kind with the cookie argument given; the jar must stay
// as it is.
struct CookieUser {
    const char* name;
    std::function<void(const std::string& url, const char* cookie)> perform;
};

const CookieUser kCookieUsers[] = {
    {"PostForm", [](const std::string& url, const char* cookie) {
         std::string response;
         net::PostForm(cookie, url.c_str(), "a=1", response, 0);
     }},
    {"HttpGet", [](const std::string& url, const char* cookie) {
         std::string response;
         net::HttpGet(url.c_str(), response, cookie, 0);
     }},
    {"UploadFile", [](const std::string& url, const char* cookie) {
         ScratchDir scratch(L"cookie-upload");
         testing_support::WriteBytes(scratch / L"f.txt", "x");
         std::string response;
         net::UploadFile(nullptr, url.c_str(), cookie, base::ToAnsi(scratch / L"f.txt").c_str(), response, nullptr);
     }},
    {"DownloadToFile", [](const std::string& url, const char* cookie) {
         ScratchDir scratch(L"cookie-download");
         net::DownloadToFile(url.c_str(), (scratch / L"f.bin").c_str(), cookie, nullptr, nullptr);
     }},
};

// The jar's whole life in one sequence, because the jar is one file for the
// process: made with its folder, read, rewritten, and left alone whenever an
// explicit cookie is given. The folder is the redirected one (see
// cookie_folder_redirect.h), never the user's own.
TEST(CookieRules, JarIsCreatedReadRewrittenAndUntouchedWhenACookieIsGiven) {
    const std::wstring jar = JarPath();
    const std::wstring jarFolder = base::DirectoryOf(jar);
    ASSERT_EQ(net_test::RedirectedCookiesFolder(), jarFolder);
    ASSERT_TRUE(testing_support::RemoveTree(jarFolder));
    ASSERT_FALSE(testing_support::FileExists(jarFolder));

    HttpTestServer server;
    std::string response;

    // Empty cookie, no jar and no folder: the POST makes the folder, the jar
    // file gets the server's cookie.
    server.SetReply(SettingCookie("first=1"));
    EXPECT_EQ(0, net::PostForm("", server.Url("/a").c_str(), "x=1", response, 0));
    EXPECT_TRUE(testing_support::FileExists(jarFolder));
    EXPECT_NE(std::string::npos, JarBytes().find("first\t1"));
    EXPECT_EQ("", server.Requests().back().cookies);

    // The GET reads the jar and writes the whole jar back with the new cookie.
    server.SetReply(SettingCookie("second=2"));
    EXPECT_EQ(0, net::HttpGet(server.Url("/b").c_str(), response, "", 0));
    EXPECT_EQ("first=1", server.Requests().back().cookies);
    EXPECT_NE(std::string::npos, JarBytes().find("first\t1"));
    EXPECT_NE(std::string::npos, JarBytes().find("second\t2"));

    // The plain rule (uploads, downloads) reads the jar too.
    for (const CookieUser& user : kCookieUsers) {
        if (std::string(user.name) != "UploadFile" && std::string(user.name) != "DownloadToFile") continue;
        SCOPED_TRACE(std::string(user.name) + " with the jar");
        server.SetReply(HttpReply::Answer(200, "ok"));
        user.perform(server.Url("/jar"), "");
        const std::string sent = server.Requests().back().cookies;
        EXPECT_NE(std::string::npos, sent.find("first=1")) << sent;
        EXPECT_NE(std::string::npos, sent.find("second=2")) << sent;
    }

    // An explicit cookie is the whole Cookie header; the jar is not touched
    // even when the server sets a cookie.
    const std::string before = JarBytes();
    for (const CookieUser& user : kCookieUsers) {
        SCOPED_TRACE(std::string(user.name) + " with a given cookie");
        server.SetReply(SettingCookie("third=3"));
        user.perform(server.Url("/given"), "given=1; other=2");
        EXPECT_EQ("given=1; other=2", server.Requests().back().cookies);
        EXPECT_EQ(before, JarBytes());
    }

    // PostWithTimeouts never uses the jar.
    server.SetReply(SettingCookie("fourth=4"));
    EXPECT_EQ(0, net::PostWithTimeouts(server.Url("/t").c_str(), "x=1", response, 3, 3));
    EXPECT_EQ("", server.Requests().back().cookies);
    EXPECT_EQ(before, JarBytes());
}

}  // namespace
