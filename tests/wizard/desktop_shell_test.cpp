// Web addresses go to the desktop's shell when there is one, and are opened
// by this process otherwise; folders go to the desktop's shell only. A
// recorder registered as the https handler (the folder handler) stands in
// for the browser (the file manager) and tells which process started it.
#include "wizard/desktop_shell.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_wait.h"
#include "tests/wizard/link_record.h"

namespace {

using wizard_links::ProcessName;
using wizard_links::ReadRecords;
using wizard_links::Record;
using wizard_links::RecorderCommand;
using wizard_links::RecorderRunning;
using wizard_links::WaitForRecord;

const wchar_t kHandlerKey[] = L"Software\\Classes\\https\\shell\\open\\command";
const wchar_t kFolderHandlerKey[] = L"Software\\Classes\\Folder\\shell\\open\\command";

// The link recorder is the handler of https addresses while a case runs;
// the handler before it comes back afterwards.
class DesktopShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(com.succeeded());
        ASSERT_TRUE(handler.SetText(RecorderCommand(recordFile)));
    }

    base::ScopedCoInitialize com;
    testing_support::ScratchDir scratch{L"links"};
    std::wstring recordFile = scratch / L"record.txt";
    testing_support::ScopedRegistryValue handler{HKEY_LOCAL_MACHINE, kHandlerKey, L""};
};

const std::wstring kAddress = L"https://127.0.0.1/game?id=7";

TEST_F(DesktopShellTest, TheDesktopsShellOpensTheAddressInItsOwnProcess) {
    EXPECT_EQ(wizard::OpenWebAddressAsUser(nullptr, kAddress), wizard::OpenRoute::DesktopShell);
    const Record record = WaitForRecord(recordFile, 30000);
    EXPECT_EQ(record.address, base::ToUtf8(kAddress));
    EXPECT_NE(record.parent, ::GetCurrentProcessId());
    EXPECT_EQ(ProcessName(record.parent), L"explorer.exe");
}

// Runs on a thread of its own that never initialises COM: the desktop's
// shell cannot be asked from there, as on a system without one.
DWORD WINAPI OpenWithoutShell(void* route) {
    *static_cast<wizard::OpenRoute*>(route) = wizard::OpenWebAddressAsUser(nullptr, kAddress);
    return 0;
}

TEST_F(DesktopShellTest, WhenNoDesktopShellCanBeAskedThisProcessOpensTheAddress) {
    wizard::OpenRoute route = wizard::OpenRoute::DesktopShell;
    base::unique_handle thread(::CreateThread(nullptr, 0, OpenWithoutShell, &route, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 60000), WAIT_OBJECT_0);
    EXPECT_EQ(route, wizard::OpenRoute::ThisProcess);
    const Record record = WaitForRecord(recordFile, 30000);
    EXPECT_EQ(record.address, base::ToUtf8(kAddress));
    EXPECT_EQ(record.parent, ::GetCurrentProcessId());
}

DWORD WINAPI AskShellWithoutCom(void* opened) {
    *static_cast<bool*>(opened) = wizard::OpenThroughDesktopShell(kAddress);
    return 0;
}

TEST_F(DesktopShellTest, WithoutCOMTheDesktopsShellIsNotAsked) {
    bool opened = true;
    base::unique_handle thread(::CreateThread(nullptr, 0, AskShellWithoutCom, &opened, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(opened);
    // What would follow: an address opened afterwards, through the shell.
    // Once its browser has written its record and no browser runs any more,
    // one started for the first address would have written its record too.
    const std::wstring later = kAddress + L"&later";
    EXPECT_EQ(wizard::OpenWebAddressAsUser(nullptr, later), wizard::OpenRoute::DesktopShell);
    std::vector<Record> records;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            records = ReadRecords(recordFile);
            return !records.empty() && !RecorderRunning();
        },
        30000));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].address, base::ToUtf8(later));
}

// Folders: the recorder stands in for the file manager.
class DesktopShellFolderTest : public DesktopShellTest {
protected:
    void SetUp() override {
        DesktopShellTest::SetUp();
        ASSERT_TRUE(folderHandler.SetText(RecorderCommand(recordFile)));
    }

    testing_support::ScopedRegistryValue folderHandler{HKEY_LOCAL_MACHINE, kFolderHandlerKey, L""};
};

TEST_F(DesktopShellFolderTest, TheDesktopsShellOpensTheFolderInItsOwnProcess) {
    const std::wstring folder = scratch / L"Game Folder";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_TRUE(wizard::OpenFolderAsUser(folder));
    const Record record = WaitForRecord(recordFile, 30000);
    EXPECT_EQ(record.address, base::ToUtf8(folder));
    EXPECT_NE(record.parent, ::GetCurrentProcessId());
    EXPECT_EQ(ProcessName(record.parent), L"explorer.exe");
}

TEST_F(DesktopShellFolderTest, ANameThatIsNoFolderIsNotOpened) {
    const std::wstring file = scratch / L"Game.exe";
    ASSERT_TRUE(testing_support::WriteBytes(file, "MZ"));
    const struct {
        const char* name;
        std::wstring path;
    } cases[] = {{"a file", file}, {"nothing", scratch / L"Gone"}, {"an empty name", L""}};
    for (const auto& c : cases) EXPECT_FALSE(wizard::OpenFolderAsUser(c.path)) << c.name;
}

DWORD WINAPI OpenFolderWithoutCom(void* opened) {
    *static_cast<bool*>(opened) = wizard::OpenFolderAsUser(testing_support::SelfPath().substr(0, 3));
    return 0;
}

// A file manager this process started would run with its rights: without
// the desktop's shell, the folder is not opened at all.
TEST_F(DesktopShellFolderTest, WithoutTheDesktopsShellNoFolderIsOpened) {
    bool opened = true;
    base::unique_handle thread(::CreateThread(nullptr, 0, OpenFolderWithoutCom, &opened, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(opened);
}

}  // namespace
