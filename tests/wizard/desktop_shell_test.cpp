// Web addresses go to the desktop's shell when there is one, and are opened
// by this process otherwise. A recorder registered as the https handler
// stands in for the browser and tells which process started it.
#include "wizard/desktop_shell.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <string>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

const wchar_t kHandlerKey[] = L"Software\\Classes\\https\\shell\\open\\command";

// Makes the link recorder the handler of https addresses for the lifetime
// of the object; the handler before it comes back afterwards.
class RecordingHandler {
public:
    explicit RecordingHandler(const std::wstring& recordFile) {
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHandlerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                          nullptr);
        if (!key_) return;
        wchar_t old[1024] = {};
        DWORD size = sizeof(old) - sizeof(wchar_t);
        hadOld_ = ::RegQueryValueExW(key_.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
                  ERROR_SUCCESS;
        old_ = old;
        const std::wstring self = testing_support::SelfPath();
        const std::wstring recorder = self.substr(0, self.rfind(L'\\') + 1) + L"link_recorder.exe";
        ready_ = Set(L"\"" + recorder + L"\" \"" + recordFile + L"\" \"%1\"");
    }
    ~RecordingHandler() {
        if (!key_) return;
        if (hadOld_) {
            Set(old_);
        } else {
            ::RegDeleteValueW(key_.get(), nullptr);
        }
    }
    bool Ready() const { return ready_; }

private:
    bool Set(const std::wstring& command) {
        return ::RegSetValueExW(key_.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    base::unique_hkey key_;
    std::wstring old_;
    bool hadOld_ = false;
    bool ready_ = false;
};

struct Record {
    DWORD parent = 0;
    std::string address;
};

// Waits for the recorder's file; an empty record after timeoutMs.
Record WaitForRecord(const std::wstring& path, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    std::string text;
    while (::GetTickCount() - start < timeoutMs) {
        if (testing_support::ReadBytes(path, text) && text.find('\n') != std::string::npos) {
            const size_t end = text.find('\n');
            return Record{static_cast<DWORD>(std::stoul(text.substr(0, end))), text.substr(end + 1)};
        }
        ::Sleep(50);
    }
    return {};
}

class DesktopShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        ASSERT_TRUE(handler.Ready());
    }
    void TearDown() override { ::CoUninitialize(); }

    testing_support::ScratchDir scratch{L"links"};
    std::wstring recordFile = scratch / L"record.txt";
    RecordingHandler handler{recordFile};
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
