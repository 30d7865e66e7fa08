#include <gtest/gtest.h>

#include <windows.h>

#include "app/self_delete.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WaitUntilGone;

TEST(BuildSelfDeleteParameters, QuotesThePathsAndRefusesInterpreterSyntax) {
    const std::wstring ping = L"C:\\WINDOWS\\system32\\PING.EXE";
    const auto expected = [&](const std::wstring& file) {
        return L"/c for /l %i in (1,1,30) do (del \"" + file + L"\" > nul 2>&1 & (if not exist \"" + file +
               L"\" exit) & \"" + ping + L"\" -n 2 127.0.0.1 > nul)";
    };
    struct Case {
        const wchar_t* path;
        bool refused;
    } cases[] = {
        {L"C:\\GAMES~1\\UNINST.EXE", false},
        {L"C:\\My Games\\a&b\\uninst.exe", false},
        {L"C:\\100%\\uninst.exe", true},
        {L"C:\\%TEMP%\\uninst.exe", true},
        {L"C:\\a\"&calc&\"\\uninst.exe", true},
        {L"", true},
    };
    for (const Case& c : cases) {
        const auto parameters = app::BuildSelfDeleteParameters(c.path, ping);
        if (c.refused) {
            EXPECT_FALSE(parameters.has_value()) << c.path;
        } else {
            ASSERT_TRUE(parameters.has_value()) << c.path;
            EXPECT_EQ(*parameters, expected(c.path));
        }
    }
    EXPECT_FALSE(app::BuildSelfDeleteParameters(L"C:\\GAMES~1\\UNINST.EXE", L"C:\\%X%\\PING.EXE").has_value());
}

// A copy of this test program, started in its self-delete mode, deletes
// itself through the interpreter and nothing else — also from a folder whose
// name an unquoted command would split at the blank and the "&", and also
// when it takes seconds to end after handing over its deletion.
TEST(LaunchSelfDelete, DeletesTheRunningCopyAndNothingElse) {
    struct Case {
        const wchar_t* folderName;
        const wchar_t* endDelayMs;
    } cases[] = {{L"plain", L"0"}, {L"x y&z", L"0"}, {L"slow end", L"4000"}};
    for (const Case& c : cases) {
        ScratchDir dir(L"selfdel");
        const std::wstring folder = dir / c.folderName;
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        const std::wstring copy = folder + L"\\copy.exe";
        ASSERT_TRUE(::CopyFileW(testing_support::SelfPath().c_str(), copy.c_str(), FALSE));
        const std::wstring bait[] = {dir / L"x", folder + L"\\keep.txt", folder + L"\\copy.exe.bak", dir / L"y"};
        for (const std::wstring& file : bait) ASSERT_TRUE(testing_support::WriteBytes(file, "keep"));

        const auto child =
            testing_support::StartProcess(copy, std::wstring(L"--self-delete-child ") + c.endDelayMs, dir.Path());
        ASSERT_TRUE(child.process);
        EXPECT_EQ(testing_support::WaitForExit(child), 0u);
        EXPECT_TRUE(WaitUntilGone(copy, 15000)) << c.folderName;
        for (const std::wstring& file : bait) EXPECT_TRUE(testing_support::FileExists(file)) << file;
    }
}

}  // namespace
