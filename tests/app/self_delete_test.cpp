#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "app/self_delete.h"
#include "base/text.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"
#include "tests/support/unix_command.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WaitUntilGone;

TEST(BuildSelfDeleteParameters, QuotesThePathsAndRefusesInterpreterSyntax) {
    const std::wstring ping = L"C:\\WINDOWS\\system32\\PING.EXE";
    const auto expected = [&](const std::wstring& file) {
        return L"/d /v:off /c for /l %i in (1,1,30) do (del \"" + file + L"\" > nul 2>&1 & (if not exist \"" + file +
               L"\" exit) & \"" + ping + L"\" -n 2 127.0.0.1 > nul)";
    };
    struct Case {
        const wchar_t* path;
        bool refused;
    } cases[] = {
        {L"C:\\GAMES~1\\UNINST.EXE", false},
        {L"C:\\My Games\\a&b\\uninst.exe", false},
        {L"C:\\Hit!Game!\\uninst.exe", false},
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
// name an unquoted command would split at the blank and the "&", from one
// that delayed expansion would cut between its "!" characters, and also
// when it takes seconds to end after handing over its deletion.
TEST(LaunchSelfDelete, DeletesTheRunningCopyAndNothingElse) {
    struct Case {
        const wchar_t* folderName;
        const wchar_t* endDelayMs;
    } cases[] = {{L"plain", L"0"}, {L"x y&z", L"0"}, {L"a!b!c", L"0"}, {L"slow end", L"4000"}};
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

// The interpreter as the system shows its command line while it runs (under
// Wine in /proc/<pid>/cmdline of the Unix side): started without the user's
// AutoRun commands and with delayed expansion off. Wine's cmd has no AutoRun,
// so the command line is what can be shown.
TEST(LaunchSelfDelete, StartsTheInterpreterWithoutAutoRunAndWithoutDelayedExpansion) {
    ScratchDir dir(L"selfdel");
    const std::wstring copy = dir / L"cmdline.exe";
    ASSERT_TRUE(::CopyFileW(testing_support::SelfPath().c_str(), copy.c_str(), FALSE));
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(::GetShortPathNameW(copy.c_str(), shortPath, MAX_PATH), 0u);
    if (testing_support::RunUnixScript("test -d /proc/self", dir.Path()) != 0) {
        GTEST_SKIP() << "no Unix side to read the command lines";
    }

    // The copy takes 20 s to end: the interpreter waits for it meanwhile.
    const auto child = testing_support::StartProcess(copy, L"--self-delete-child 20000", dir.Path());
    ASSERT_TRUE(child.process);
    testing_support::EndsWithTheTest ends(child);
    const std::string wanted = base::ToUtf8(shortPath);
    std::string line;
    testing_support::WaitUntil(
        [&] {
            testing_support::RunUnixScript(
                "for f in /proc/[0-9]*/cmdline; do cat \"$f\" 2>/dev/null; echo; done > cmdlines.txt", dir.Path());
            std::string all;
            testing_support::ReadBytes(dir / L"cmdlines.txt", all);
            for (char& c : all) {
                if (c == '\0') c = ' ';
            }
            for (size_t start = 0, end; start < all.size(); start = end + 1) {
                end = all.find('\n', start);
                if (end == std::string::npos) end = all.size();
                const std::string candidate = all.substr(start, end - start);
                if (candidate.find(wanted) != std::string::npos && candidate.find("cmd.exe") != std::string::npos) {
                    line = candidate;
                    return true;
                }
            }
            return false;
        },
        15000, 200);
    ASSERT_FALSE(line.empty()) << "no interpreter with " << wanted << " in its command line";
    EXPECT_TRUE(std::regex_search(line, std::regex(R"([Cc][Mm][Dd]\.[Ee][Xx][Ee]"? +/d /v:off /c for )"))) << line;
    ::TerminateProcess(child.process.get(), 0);
    EXPECT_TRUE(WaitUntilGone(copy, 15000));
}

}  // namespace
