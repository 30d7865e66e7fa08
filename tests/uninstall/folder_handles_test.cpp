/*
 * Compares the single combined query ReadOpenedFile with the separate ReadFileId and
 * ReadOpenedName on the same open handle, and with the attributes and link count the test gave the
 * file. Each parameter row builds a file in a scratch folder, opens it for its attributes only,
 * then fills an OpenedFile and checks it field by field. A further test passes a handle that
 * belongs to no file and expects an error code instead of 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "uninstall/folder_handles.h"

namespace {

using testing_support::MakeDirectories;
using testing_support::MakeFile;
using testing_support::ScratchDir;

// ---- the one answer a file's handle gives the walk -------------------------

struct OpenedFileCase {
    const char* name;
    size_t folderLength;  // the file's folder is made at least this long
    DWORD attributes;     // set on the file
    bool secondName;      // a hard link beside it
};

class ReadOpenedFileTest : public ::testing::TestWithParam<OpenedFileCase> {};

TEST_P(ReadOpenedFileTest, GivesTheIdNameAttributesAndLinksOfTheSeparateQueries) {
    const OpenedFileCase& c = GetParam();
    ScratchDir root(L"Opened");
    // Each round of the loop adds 21 characters, a backslash and 20 letters, so a length of 3000
    // is reached with many short folder names instead of one name longer than a file system takes.
    std::wstring folder = root / L"Game";
    while (folder.size() < c.folderLength) folder += L"\\abcdefghijklmnopqrst";
    ASSERT_TRUE(MakeDirectories(folder));
    // The prefix lets the Win32 calls below take a path longer than MAX_PATH.
    const std::wstring path = L"\\\\?\\" + folder + L"\\File.Dat";
    ASSERT_TRUE(MakeFile(path));
    if (c.secondName) {
        ASSERT_TRUE(::CreateHardLinkW((path + L".link").c_str(), path.c_str(), nullptr));
    }
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), c.attributes));

    base::unique_hfile file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    ASSERT_TRUE(file);
    uninstall::OpenedFile opened;
    // A stale name shows whether the query replaces the text or adds to it.
    opened.name = L"left from an earlier file";
    ASSERT_EQ(uninstall::ReadOpenedFile(file.get(), opened), 0u);

    ULONGLONG fileId = 0;
    ASSERT_EQ(uninstall::ReadFileId(file.get(), fileId), 0u);
    std::wstring name;
    ASSERT_TRUE(uninstall::ReadOpenedName(file.get(), name));
    EXPECT_EQ(opened.fileId, fileId);
    EXPECT_NE(opened.fileId, 0u);
    EXPECT_EQ(opened.name, name);
    EXPECT_GE(opened.name.size() + 2, folder.size());  // all of the folder but the drive ("C:")
    // The last 9 characters are the backslash and File.Dat, in the case the file was made with.
    EXPECT_EQ(opened.name.substr(opened.name.size() - 9), L"\\File.Dat");
    // Only these three bits are compared, because the file system may set the archive bit itself
    // and reports FILE_ATTRIBUTE_NORMAL only when no other bit is set.
    constexpr DWORD kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(opened.state.attributes & kShown, c.attributes & kShown);
    EXPECT_EQ(opened.state.links, c.secondName ? 2u : 1u);

    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOpenedFileTest,
    ::testing::Values(OpenedFileCase{"ShortPath", 0, FILE_ATTRIBUTE_NORMAL, false},
                      // longer than the room for MAX_PATH characters kept for the first answer
                      OpenedFileCase{"PathLongerThanMaxPath", MAX_PATH + 40, FILE_ATTRIBUTE_ARCHIVE, false},
                      OpenedFileCase{"PathOfSeveralThousandCharacters", 3000, FILE_ATTRIBUTE_NORMAL, false},
                      OpenedFileCase{"ReadOnlyHiddenWithASecondName", 0,
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, true}),
    [](const ::testing::TestParamInfo<OpenedFileCase>& info) { return std::string(info.param.name); });

TEST(ReadOpenedFileTest, FailsForAHandleThatIsNoFile) {
    // An event is a valid handle, so the failure has to come from the file query and not from a
    // bad handle value.
    base::unique_handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    uninstall::OpenedFile opened;
    EXPECT_NE(uninstall::ReadOpenedFile(event.get(), opened), 0u);
}

}  // namespace
