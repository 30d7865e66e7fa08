#include <gtest/gtest.h>

#include <windows.h>

#include "app/self_delete.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

using testing_support::ScratchDir;

TEST(BuildSelfDeleteParameters, QuotesThePathAndRefusesInterpreterSyntax) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;  // nullptr: refused
    } cases[] = {
        {L"C:\\GAMES~1\\UNINST.EXE", L"/c del \"C:\\GAMES~1\\UNINST.EXE\" > nul"},
        {L"C:\\My Games\\a&b\\uninst.exe", L"/c del \"C:\\My Games\\a&b\\uninst.exe\" > nul"},
        {L"C:\\100%\\uninst.exe", nullptr},
        {L"C:\\%TEMP%\\uninst.exe", nullptr},
        {L"C:\\a\"&calc&\"\\uninst.exe", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        const auto parameters = app::BuildSelfDeleteParameters(c.path);
        if (c.expected == nullptr) {
            EXPECT_FALSE(parameters.has_value()) << c.path;
        } else {
            ASSERT_TRUE(parameters.has_value()) << c.path;
            EXPECT_EQ(*parameters, c.expected);
        }
    }
}

bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (testing_support::FileExists(path)) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(100);
    }
    return true;
}

// A copy of this test program, started in its self-delete mode, deletes
// itself through the interpreter and nothing else — also from a folder whose
// name an unquoted command would split at the blank and the "&".
TEST(LaunchSelfDelete, DeletesTheRunningCopyAndNothingElse) {
    for (const wchar_t* folderName : {L"plain", L"x y&z"}) {
        ScratchDir dir(L"selfdel");
        const std::wstring folder = dir / folderName;
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring copy = folder + L"\\copy.exe";
        ASSERT_TRUE(::CopyFileW(testing_support::SelfPath().c_str(), copy.c_str(), FALSE));
        const std::wstring bait[] = {dir / L"x", folder + L"\\keep.txt", folder + L"\\copy.exe.bak", dir / L"y"};
        for (const std::wstring& file : bait) ASSERT_TRUE(testing_support::WriteBytes(file, "keep"));

        const auto child = testing_support::StartProcess(copy, L"--self-delete-child", dir.Path());
        ASSERT_TRUE(child.process);
        EXPECT_EQ(testing_support::WaitForExit(child), 0u);
        EXPECT_TRUE(WaitUntilGone(copy, 15000)) << folderName;
        for (const std::wstring& file : bait) EXPECT_TRUE(testing_support::FileExists(file)) << file;
    }
}

}  // namespace
