#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/fresh_file.h"
#include "base/text.h"
#include "tests/support/test_files.h"
#include "tests/support/unix_command.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadBytes;
using testing_support::ScratchDir;
using testing_support::WriteBytes;

bool WriteText(HANDLE file, const std::string& text) {
    return base::WriteInPieces(file, text.data(), text.size(), 3);
}

std::string Contents(const std::wstring& path) {
    std::string bytes;
    return ReadBytes(path, bytes) ? bytes : "<unreadable>";
}

TEST(CreateFreshFileTest, MissingNameGivesANewFileSharedWithNobody) {
    ScratchDir dir(L"fresh");
    base::unique_hfile file = base::CreateFreshFile(dir / L"new.ini");
    ASSERT_TRUE(file);
    base::unique_hfile reader(::CreateFileW((dir / L"new.ini").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(reader);
    ASSERT_TRUE(WriteText(file.get(), "written in pieces of three bytes"));
    file.reset();
    EXPECT_EQ(Contents(dir / L"new.ini"), "written in pieces of three bytes");
}

TEST(CreateFreshFileTest, AnOlderFileIsReplacedNotWrittenThrough) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(WriteBytes(dir / L"old.ini", std::string(5000, 'o')));
    base::unique_hfile file = base::CreateFreshFile(dir / L"old.ini");
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteText(file.get(), "new"));
    file.reset();
    EXPECT_EQ(Contents(dir / L"old.ini"), "new");
}

TEST(CreateFreshFileTest, AHardLinkIsRemovedAsALinkAndItsOtherNameKeepsItsBytes) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(WriteBytes(dir / L"victim.ini", "someone else's file"));
    ASSERT_TRUE(::CreateHardLinkW((dir / L"planted.ini").c_str(), (dir / L"victim.ini").c_str(), nullptr));
    base::unique_hfile file = base::CreateFreshFile(dir / L"planted.ini");
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteText(file.get(), "working file"));
    file.reset();
    EXPECT_EQ(Contents(dir / L"planted.ini"), "working file");
    EXPECT_EQ(Contents(dir / L"victim.ini"), "someone else's file");
}

TEST(CreateFreshFileTest, ARealFolderAtTheNameStaysAndNothingIsCreated) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(::CreateDirectoryW((dir / L"folder.ini").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(dir / L"folder.ini\\inside.txt", "kept"));
    EXPECT_FALSE(base::CreateFreshFile(dir / L"folder.ini"));
    EXPECT_EQ(Contents(dir / L"folder.ini\\inside.txt"), "kept");
}

TEST(CreateFreshFileTest, ANameHeldOpenByAnotherProgramStaysUntouched) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(WriteBytes(dir / L"held.ini", "held"));
    base::unique_hfile holder(::CreateFileW((dir / L"held.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    EXPECT_FALSE(base::CreateFreshFile(dir / L"held.ini"));
    holder.reset();
    EXPECT_EQ(Contents(dir / L"held.ini"), "held");
}

TEST(CreateFreshFileTest, EmptyPathOrMissingFolderGivesNothing) {
    ScratchDir dir(L"fresh");
    EXPECT_FALSE(base::CreateFreshFile(L""));
    EXPECT_FALSE(base::CreateFreshFile(dir / L"missing\\new.ini"));
    EXPECT_FALSE(FileExists(dir / L"missing"));
}

// A link that the file system follows even when asked not to (a Unix
// symbolic link under Wine, which deleting would take its target with it):
// it stays, and so does its target, unchanged.
TEST(CreateFreshFileTest, ANameThatLeadsToAnotherFileIsNeitherRemovedNorWrittenThrough) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(WriteBytes(dir / L"victim.ini", "someone else's file"));
    if (testing_support::RunUnixScript("ln -s victim.ini planted.ini", dir.Path()) != 0) {
        GTEST_SKIP() << "no Unix side to make the link";
    }
    EXPECT_FALSE(base::CreateFreshFile(dir / L"planted.ini"));
    EXPECT_EQ(Contents(dir / L"victim.ini"), "someone else's file");
    testing_support::RunUnixScript("rm -f planted.ini", dir.Path());
}

TEST(CreateFreshFileTest, ALinkToAFolderWritesNothingIntoThatFolder) {
    ScratchDir dir(L"fresh");
    ASSERT_TRUE(::CreateDirectoryW((dir / L"others").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(dir / L"others\\file.txt", "kept"));
    if (testing_support::RunUnixScript("ln -s others planted.ini", dir.Path()) != 0) {
        GTEST_SKIP() << "no Unix side to make the link";
    }
    base::unique_hfile file = base::CreateFreshFile(dir / L"planted.ini");
    // Where the link can be removed as a link, the file takes its place; where
    // it cannot (Wine), nothing is written.
    if (file) {
        ASSERT_TRUE(WriteText(file.get(), "working file"));
        file.reset();
        EXPECT_EQ(Contents(dir / L"planted.ini"), "working file");
    }
    EXPECT_EQ(Contents(dir / L"others\\file.txt"), "kept");
    WIN32_FIND_DATAW entry;
    base::unique_hfind search(::FindFirstFileW((dir / L"others\\*").c_str(), &entry));
    int names = 0;
    if (search) {
        do ++names; while (::FindNextFileW(search.get(), &entry));
    }
    EXPECT_EQ(names, 3) << "only ., .. and file.txt";
    testing_support::RunUnixScript("rm -f planted.ini", dir.Path());
}

// CreateNewFile makes only what is not there yet: an older file, a hard link
// and a link the system would follow all stay as they were.
TEST(CreateNewFileTest, AMissingNameGivesANewFileAndAnyExistingNameGivesNothing) {
    ScratchDir dir(L"new");
    base::unique_hfile file = base::CreateNewFile((dir / L"new.dmp").c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteText(file.get(), "dump"));
    file.reset();
    EXPECT_EQ(Contents(dir / L"new.dmp"), "dump");

    ASSERT_TRUE(WriteBytes(dir / L"older.dmp", "older"));
    ASSERT_TRUE(WriteBytes(dir / L"victim.txt", "someone else's file"));
    ASSERT_TRUE(::CreateHardLinkW((dir / L"hard.dmp").c_str(), (dir / L"victim.txt").c_str(), nullptr));
    const bool symbolic = testing_support::RunUnixScript("ln -s victim.txt soft.dmp", dir.Path()) == 0;
    EXPECT_FALSE(base::CreateNewFile((dir / L"older.dmp").c_str()));
    EXPECT_FALSE(base::CreateNewFile((dir / L"hard.dmp").c_str()));
    if (symbolic) {
        EXPECT_FALSE(base::CreateNewFile((dir / L"soft.dmp").c_str()));
    }
    EXPECT_FALSE(base::CreateNewFile((dir / L"missing\\new.dmp").c_str()));
    EXPECT_EQ(Contents(dir / L"older.dmp"), "older");
    EXPECT_EQ(Contents(dir / L"victim.txt"), "someone else's file");
    if (symbolic) testing_support::RunUnixScript("rm -f soft.dmp", dir.Path());
}

}  // namespace
