// Web addresses go to the desktop's shell when there is one, and are opened
// by this process otherwise. A recorder registered as the https handler
// stands in for the browser and tells which process started it.
#include "wizard/desktop_shell.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <string>

#include "base/com_ptr.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_wait.h"

namespace {

const wchar_t kHandlerKey[] = L"Software\\Classes\\https\\shell\\open\\command";

// The command that makes the link recorder the handler of https addresses,
// writing what it was given to `recordFile`.
std::wstring RecorderCommand(const std::wstring& recordFile) {
    const std::wstring self = testing_support::SelfPath();
    const std::wstring recorder = self.substr(0, self.rfind(L'\\') + 1) + L"link_recorder.exe";
    return L"\"" + recorder + L"\" \"" + recordFile + L"\" \"%1\"";
}

struct Record {
    DWORD parent = 0;
    std::string address;
};

// The recorder's file once it is whole (a line with the parent's id, then
// the address); false while it is missing or still being written.
bool ReadRecord(const std::wstring& path, Record& record) {
    std::string text;
    if (!testing_support::ReadBytes(path, text)) return false;
    const size_t end = text.find('\n');
    if (end == std::string::npos) return false;
    record = Record{static_cast<DWORD>(std::stoul(text.substr(0, end))), text.substr(end + 1)};
    return true;
}

// Waits for the recorder's file; an empty record after timeoutMs.
Record WaitForRecord(const std::wstring& path, DWORD timeoutMs) {
    Record record;
    testing_support::WaitUntil([&] { return ReadRecord(path, record); }, timeoutMs);
    return record;
}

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

// The image name of a running process, lower-cased; empty when not found.
std::wstring ProcessName(DWORD processId) {
    base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return L"";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == processId) return base::LowerAsciiLetters(std::wstring_view(entry.szExeFile));
    }
    return L"";
}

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
    ::Sleep(1000);  // a browser started anyway would have written its record by now
    EXPECT_FALSE(testing_support::FileExists(recordFile));
}

}  // namespace
