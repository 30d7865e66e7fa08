// Web addresses go to the desktop's shell when there is one, and are opened
// by this process otherwise. A recorder registered as the https handler
// stands in for the browser and tells which process started it.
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

// The whole records of the recorder's file in the order written (a line
// with the parent's id, then one with the address, each); none while the
// file is missing.
std::vector<Record> ReadRecords(const std::wstring& path) {
    std::vector<Record> records;
    std::string text;
    if (!testing_support::ReadBytes(path, text)) return records;
    for (size_t start = 0;;) {
        const size_t idEnd = text.find('\n', start);
        const size_t addressEnd = idEnd == std::string::npos ? idEnd : text.find('\n', idEnd + 1);
        if (addressEnd == std::string::npos) return records;
        records.push_back(Record{static_cast<DWORD>(std::stoul(text.substr(start, idEnd - start))),
                                 text.substr(idEnd + 1, addressEnd - idEnd - 1)});
        start = addressEnd + 1;
    }
}

// Waits for the recorder's first record; an empty record after timeoutMs.
Record WaitForRecord(const std::wstring& path, DWORD timeoutMs) {
    std::vector<Record> records;
    testing_support::WaitUntil(
        [&] {
            records = ReadRecords(path);
            return !records.empty();
        },
        timeoutMs);
    return records.empty() ? Record{} : records.front();
}

// Whether a link recorder, of this case or of another program's, runs.
bool RecorderRunning() {
    const std::vector<testing_support::RunningProcess> processes = testing_support::RunningProcesses();
    return std::any_of(processes.begin(), processes.end(), [](const testing_support::RunningProcess& process) {
        return process.image == L"link_recorder.exe";
    });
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
    for (const testing_support::RunningProcess& process : testing_support::RunningProcesses()) {
        if (process.id == processId) return process.image;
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

}  // namespace
