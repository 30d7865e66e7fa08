#include "base/final_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/unix_command.h"

namespace {

using testing_support::ScratchDir;

base::unique_hfile OpenFolder(const std::wstring& path) {
    return base::unique_hfile(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

TEST(IsFinalPathTest, AFolderIsItsOwnPathInAnyCaseAndNotAnotherOne) {
    ScratchDir dir(L"final");
    ASSERT_TRUE(::CreateDirectoryW((dir / L"Real").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((dir / L"Other").c_str(), nullptr));
    base::unique_hfile real = OpenFolder(dir / L"Real");
    ASSERT_TRUE(real);
    struct Case {
        std::wstring path;
        bool itself;
    } cases[] = {
        {dir / L"Real", true},
        {Upper(dir / L"Real"), true},
        {dir / L"Other", false},
        {dir / L"Real\\", false},
        {dir.Path(), false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::IsFinalPath(real.get(), c.path), c.itself) << testing::PrintToString(c.path);
    }
}

// A folder link (a Unix symbolic link under Wine), opened through: the
// handle is the target, so the path as written is not where it leads.
TEST(IsFinalPathTest, AFolderReachedThroughALinkIsNotThePathOfTheLink) {
    ScratchDir dir(L"final");
    ASSERT_TRUE(::CreateDirectoryW((dir / L"target").c_str(), nullptr));
    if (testing_support::RunUnixScript("ln -s target link", dir.Path()) != 0) {
        GTEST_SKIP() << "no Unix side to make the link";
    }
    base::unique_hfile through = OpenFolder(dir / L"link");
    ASSERT_TRUE(through);
    EXPECT_FALSE(base::IsFinalPath(through.get(), dir / L"link"));
    EXPECT_TRUE(base::IsFinalPath(through.get(), dir / L"target"));
    testing_support::RunUnixScript("rm -f link", dir.Path());
}

}  // namespace
