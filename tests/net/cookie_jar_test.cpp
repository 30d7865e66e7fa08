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
#include "tests/support/unix_command.h"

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

// What another program of the user can put in the place of the jar's folder
// or of the jar, each aimed at a file of others ("others" beside the folder).
enum class Planted {
    kFolderLink,    // the cookies folder is a link to a folder holding that file as the jar
    kJarLink,       // the jar is a link to that file
    kJarHardLink,   // the jar is a second name of that file
};

constexpr char kOthersBytes[] = "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tothers\t1\n";

std::string Utf8Quoted(const std::wstring& name) { return testing_support::ShellQuoted(base::ToUtf8(name)); }

// Puts the planted thing in place of the real folder or jar (set aside
// meanwhile) and puts everything back on destruction. The Unix commands run
// in the folder above the cookies folder.
class PlantedJar {
public:
    explicit PlantedJar(Planted kind) : kind_(kind) {
        const std::wstring others = Others();
        if (!testing_support::MakeDirectories(base::DirectoryOf(others)) ||
            !testing_support::WriteBytes(others, kOthersBytes))
            return;
        switch (kind_) {
            case Planted::kFolderLink:
                ready_ = ::MoveFileW(folder_.c_str(), Aside(folder_).c_str()) &&
                         testing_support::RunUnixScript("ln -s others " + Utf8Quoted(folderName_), parent_) == 0;
                break;
            case Planted::kJarLink:
                ready_ = ::MoveFileW(JarPath().c_str(), Aside(JarPath()).c_str()) &&
                         testing_support::RunUnixScript("ln -s ../others/VazeClientCookie.txt " + JarInParent(),
                                                        parent_) == 0;
                break;
            case Planted::kJarHardLink:
                ready_ = ::MoveFileW(JarPath().c_str(), Aside(JarPath()).c_str()) &&
                         ::CreateHardLinkW(JarPath().c_str(), others.c_str(), nullptr);
                break;
        }
    }
    ~PlantedJar() {
        switch (kind_) {
            case Planted::kFolderLink:
                testing_support::RunUnixScript("rm -f " + Utf8Quoted(folderName_), parent_);
                ::MoveFileW(Aside(folder_).c_str(), folder_.c_str());
                break;
            case Planted::kJarLink:
                testing_support::RunUnixScript("rm -f " + JarInParent(), parent_);
                ::MoveFileW(Aside(JarPath()).c_str(), JarPath().c_str());
                break;
            case Planted::kJarHardLink:
                ::DeleteFileW(JarPath().c_str());  // the name only
                ::MoveFileW(Aside(JarPath()).c_str(), JarPath().c_str());
                break;
        }
        testing_support::RemoveTree(base::DirectoryOf(Others()));
    }
    PlantedJar(const PlantedJar&) = delete;
    PlantedJar& operator=(const PlantedJar&) = delete;

    bool Ready() const { return ready_; }
    std::wstring Others() const { return parent_ + L"\\others\\VazeClientCookie.txt"; }

private:
    static std::wstring Aside(const std::wstring& path) { return path + L".aside"; }
    std::string JarInParent() const { return Utf8Quoted(folderName_ + L"/VazeClientCookie.txt"); }

    Planted kind_;
    bool ready_ = false;
    std::wstring folder_ = net_test::RedirectedCookiesFolder();
    std::wstring parent_ = base::DirectoryOf(folder_);
    std::wstring folderName_ = folder_.substr(parent_.size() + 1);
};

struct PlantedCase {
    const char* name;
    Planted kind;
};

const PlantedCase kPlantedCases[] = {
    {"folder_replaced_by_a_link", Planted::kFolderLink},
    {"jar_replaced_by_a_link", Planted::kJarLink},
    {"jar_replaced_by_a_hard_link", Planted::kJarHardLink},
};

// Every kind of transfer, with the jar's place taken by something aimed at
// others' file: the file stays as it was and is never read, the transfer
// gets its reply as without a jar, and the real jar, put back, is used again.
TEST(CookieRules, JarWhosePlaceIsRedirectedIsNeitherReadNorWrittenAndTransfersStillWork) {
    if (testing_support::RunUnixScript("true", base::DirectoryOf(net_test::RedirectedCookiesFolder())) != 0)
        GTEST_SKIP() << "links cannot be made here";
    HttpTestServer server;
    std::string response;
    server.SetReply(SettingCookie("own=1"));
    ASSERT_EQ(0, net::PostForm("", server.Url("/own").c_str(), "x=1", response, 0));
    const std::string ownJar = JarBytes();
    ASSERT_NE(std::string::npos, ownJar.find("own\t1"));

    for (const PlantedCase& planted : kPlantedCases) {
        SCOPED_TRACE(planted.name);
        {
            PlantedJar place(planted.kind);
            ASSERT_TRUE(place.Ready()) << ::GetLastError();
            for (const CookieUser& user : kCookieUsers) {
                SCOPED_TRACE(user.name);
                server.SetReply(SettingCookie("planted=2"));
                server.ClearRequests();
                user.perform(server.Url("/redirected"), "");
                ASSERT_EQ(1u, server.RequestCount()) << "the transfer did not take place";
                EXPECT_EQ("", server.Requests()[0].cookies) << "others' file was read as the jar";
                std::string others;
                ASSERT_TRUE(testing_support::ReadBytes(place.Others(), others));
                EXPECT_EQ(kOthersBytes, others) << "others' file was written as the jar";
            }
            response.clear();
            server.SetReply(HttpReply::Answer(200, "reply"));
            EXPECT_EQ(0, net::HttpGet(server.Url("/survey").c_str(), response, "", 0));
            EXPECT_EQ("reply", response);
        }
        EXPECT_EQ(ownJar, JarBytes()) << "the real jar changed while it was set aside";
    }

    server.SetReply(HttpReply::Answer(200, "ok"));
    EXPECT_EQ(0, net::HttpGet(server.Url("/back").c_str(), response, "", 0));
    const std::string sent = server.Requests().back().cookies;
    EXPECT_NE(std::string::npos, sent.find("own=1")) << "the real jar is not used again: " << sent;
    EXPECT_EQ(std::string::npos, sent.find("planted=2")) << sent;
}

}  // namespace
