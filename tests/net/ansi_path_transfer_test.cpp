// Uploads and downloads of files in folders whose names the ANSI code page
// spells only with bytes above 127. The program runs once under the code page
// of a Chinese system (936) and once under a Western one (1252): the test
// entries start Wine with the matching locale and name the code page they
// expect in UNINST_EXPECTED_ACP.
#include "net/data_send.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;
using testing_support::ScratchDir;

struct CodePageNames {
    unsigned codePage;
    const wchar_t* folder;
    const wchar_t* file;
};

// Names the code page can spell, and only with bytes above 127 for their letters.
const CodePageNames kNames[] = {
    {936, L"\u5378\u8f7d\u6d4b\u8bd5", L"\u5b58\u6863.bin"},          // "卸载测试", "存档.bin"
    {1252, L"donn\u00e9es \u00e9t\u00e9", L"r\u00e9sum\u00e9.bin"},  // "données été", "résumé.bin"
};
// Download paths are UTF-16: Chinese letters work under every code page.
constexpr wchar_t kChineseFolder[] = L"\u4e0b\u8f7d\u6587\u4ef6\u5939";  // "下载文件夹"

unsigned ExpectedCodePage() { return std::stoul(testing_support::EnvironmentValue(L"UNINST_EXPECTED_ACP")); }

const CodePageNames* NamesOfThisRun() {
    for (const CodePageNames& names : kNames)
        if (names.codePage == ::GetACP()) return &names;
    return nullptr;
}

// Every byte value, several times over.
std::string AllBytes() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::mutex uploadLock;
std::condition_variable uploadDone;
std::vector<std::string> uploadTags;  // guarded by uploadLock

void OnUploaded(void* /*response*/, void* /*body*/, void* tag) {
    {
        std::lock_guard<std::mutex> lock(uploadLock);
        uploadTags.push_back(*static_cast<const std::string*>(tag));
    }
    uploadDone.notify_all();
}
const DataSendCallback kCallbacks[] = {&OnUploaded, nullptr};

bool WaitForUpload(const std::string& tag) {
    std::unique_lock<std::mutex> lock(uploadLock);
    return uploadDone.wait_for(lock, std::chrono::seconds(30), [&] {
        for (const std::string& done : uploadTags)
            if (done == tag) return true;
        return false;
    });
}

TEST(AnsiCodePage, IsTheOneThisRunWasStartedWith) {
    ASSERT_EQ(ExpectedCodePage(), ::GetACP());
    const CodePageNames* names = NamesOfThisRun();
    ASSERT_NE(nullptr, names);
    for (const wchar_t* name : {names->folder, names->file}) {
        const std::string ansi = base::ToAnsi(name);
        EXPECT_EQ(name, base::FromCodePage(ansi, CP_ACP));  // spelt without loss
        EXPECT_NE(ansi, base::ToUtf8(name));                // and not as UTF-8
    }
}

TEST(AnsiPathUpload, FileInAFolderNamedInTheAnsiCodePageArrivesIntact) {
    const CodePageNames* names = NamesOfThisRun();
    ASSERT_NE(nullptr, names);
    HttpTestServer server;
    server.SetReply(HttpReply::Answer(200, "stored"));
    ScratchDir scratch(L"ansi-upload");
    const std::wstring folder = scratch / names->folder;
    ASSERT_TRUE(testing_support::MakeDirectories(folder));
    const std::wstring file = folder + L"\\" + names->file;
    ASSERT_TRUE(testing_support::WriteBytes(file, AllBytes()));

    FileUpload("id=1", server.Url("/up").c_str(), base::ToAnsi(file).c_str(), "k=v", kCallbacks, 0, nullptr,
               nullptr, "ansi-upload");
    ASSERT_TRUE(WaitForUpload("ansi-upload"));
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // The part carries the file's own name, in UTF-8, and every byte unchanged.
    EXPECT_NE(std::string::npos, requests[0].body.find("name=\"fileKey\"; filename=\"" + base::ToUtf8(names->file) +
                                                       "\""));
    EXPECT_NE(std::string::npos, requests[0].body.find("\r\n\r\n" + AllBytes() + "\r\n"));
}

TEST(AnsiPathDownload, MissingFoldersAreMadeAndTheBytesWrittenIntact) {
    const CodePageNames* names = NamesOfThisRun();
    ASSERT_NE(nullptr, names);
    HttpTestServer server;
    server.SetReply(HttpReply::Answer(200, AllBytes()));
    for (const std::wstring& folder : {std::wstring(names->folder), std::wstring(kChineseFolder)}) {
        SCOPED_TRACE(base::ToUtf8(folder));
        ScratchDir scratch(L"ansi-download");
        const std::wstring target = scratch / folder + L"\\" + folder + L"\\" + names->file;
        net::DownloadToFile(server.Url("/file").c_str(), target.c_str(), "k=v", nullptr, nullptr);
        std::string bytes;
        ASSERT_TRUE(testing_support::ReadBytes(target, bytes));
        EXPECT_EQ(AllBytes(), bytes);
    }
}

}  // namespace
