/*
 * Checks that the folders in front of a path's last backslash get created, and that 1 or 0 reports
 * the outcome. Each parameterized test runs twice, through the narrow and the wide overload, so
 * that the two cannot drift apart. Null is tested separately, because it needs a typed pointer.
 */
#include "net/make_directories.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::ScratchDir;

enum class Variant { Narrow, Wide };

// The pointer type picks the overload; the narrow one gets the path in the ANSI code page.
int MakeParents(Variant variant, const std::wstring& path) {
    if (variant == Variant::Narrow) return net::MakeParentDirectories(base::ToAnsi(path).c_str());
    return net::MakeParentDirectories(path.c_str());
}

struct Case {
    const char* name;
    const wchar_t* relativePath;  // below a fresh scratch folder; "" entries mean the scratch folder itself
    int expected;
    std::initializer_list<const wchar_t*> mustExist;
    std::initializer_list<const wchar_t*> mustNotExist;
};

// In the last row the only folder part is "a/b". Its parent a is missing, so creating it fails,
// and a must not appear.
const Case kCases[] = {
    {"two_missing_folders_are_created_but_not_the_file", L"outer\\inner\\file.txt", 1, {L"outer", L"outer\\inner"},
     {L"outer\\inner\\file.txt"}},
    {"existing_folders_succeed", L"file.txt", 1, {}, {L"file.txt"}},
    {"trailing_backslash_creates_the_last_folder", L"made\\", 1, {L"made"}, {}},
    {"forward_slash_is_not_a_separator", L"a/b\\file.txt", 0, {}, {L"a"}},
};

class MakeParentDirectoriesTest : public testing::TestWithParam<Variant> {};

TEST_P(MakeParentDirectoriesTest, PathsBelowAFolder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch(L"mkdirs");
        EXPECT_EQ(c.expected, MakeParents(GetParam(), scratch / c.relativePath));
        for (const wchar_t* name : c.mustExist) EXPECT_TRUE(FileExists(scratch / name)) << base::ToUtf8(name);
        for (const wchar_t* name : c.mustNotExist) EXPECT_FALSE(FileExists(scratch / name)) << base::ToUtf8(name);
    }
}

TEST_P(MakeParentDirectoriesTest, BareFileNameSucceedsWithoutTouchingTheDisk) {
    // The process id keeps the name apart from that of another run in the same working folder.
    const std::wstring name = L"mkdirs-bare-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    EXPECT_EQ(1, MakeParents(GetParam(), name));
    EXPECT_FALSE(FileExists(name));
}

TEST_P(MakeParentDirectoriesTest, LeadingBackslashFailsOnTheEmptyFirstSegment) {
    // Nothing stands before the first backslash, so the first folder name is empty and the call
    // fails.
    EXPECT_EQ(0, MakeParents(GetParam(), L"\\VazeClientCookie.txt"));
}

TEST_P(MakeParentDirectoriesTest, FolderBelowAFileFails) {
    ScratchDir scratch(L"mkdirs");
    ASSERT_TRUE(testing_support::WriteBytes(scratch / L"plain", "x"));
    EXPECT_EQ(0, MakeParents(GetParam(), scratch / L"plain\\sub\\file.txt"));
}

// The generator puts readable names in the test list instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Variants, MakeParentDirectoriesTest, testing::Values(Variant::Narrow, Variant::Wide),
                         [](const auto& info) { return info.param == Variant::Narrow ? "Narrow" : "Utf16"; });

TEST(MakeParentDirectoriesNull, NullPathFails) {
    // A bare nullptr would fit both overloads and not compile, so each cast selects one.
    EXPECT_EQ(0, net::MakeParentDirectories(static_cast<const char*>(nullptr)));
    EXPECT_EQ(0, net::MakeParentDirectories(static_cast<const wchar_t*>(nullptr)));
}

}  // namespace
