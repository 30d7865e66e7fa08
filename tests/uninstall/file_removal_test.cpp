#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/uninstall/engine_test_support.h"
#include "uninstall/file_removal.h"

namespace {

using engine_test::MakeFile;
using engine_test::RecordingProgress;
using engine_test::RecordingReporter;
using testing_support::FileExists;
using testing_support::MakeDirectories;
using testing_support::ScratchDir;
using uninstall::SkipSet;

// ---- the walk's decisions -------------------------------------------------

struct ClassifyCase {
    const char* name;
    const wchar_t* fileName;
    DWORD attributes;
    uninstall::EntryKind kind;
};

class ClassifyEntryTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyEntryTest, DecidesWhatTheWalkDoes) {
    WIN32_FIND_DATAW entry = {};
    wcscpy(entry.cFileName, GetParam().fileName);
    entry.dwFileAttributes = GetParam().attributes;
    EXPECT_EQ(uninstall::ClassifyEntry(entry), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyEntryTest,
    ::testing::Values(ClassifyCase{"DotIsSelf", L".", FILE_ATTRIBUTE_DIRECTORY, uninstall::EntryKind::Self},
                      ClassifyCase{"DotDotIsSelf", L"..", FILE_ATTRIBUTE_DIRECTORY, uninstall::EntryKind::Self},
                      ClassifyCase{"PlainFile", L"a.txt", FILE_ATTRIBUTE_ARCHIVE, uninstall::EntryKind::File},
                      ClassifyCase{"ReadOnlyHiddenFile", L"h", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
                                   uninstall::EntryKind::File},
                      ClassifyCase{"Folder", L"Data", FILE_ATTRIBUTE_DIRECTORY, uninstall::EntryKind::Directory},
                      ClassifyCase{"DotPrefixedFolder", L"...", FILE_ATTRIBUTE_DIRECTORY,
                                   uninstall::EntryKind::Directory},
                      ClassifyCase{"JunctionOrFolderLinkIsNeverEntered", L"Link",
                                   FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
                                   uninstall::EntryKind::Link},
                      ClassifyCase{"FileLinkIsDeletedLikeAFile", L"l.txt",
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT,
                                   uninstall::EntryKind::File}),
    [](const auto& info) { return std::string(info.param.name); });

struct PercentCase {
    int counter;
    int totalFiles;
    int percent;
    const wchar_t* text;
};

class ProgressPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercentTest, TruncatesTowardZero) {
    EXPECT_EQ(uninstall::ProgressPercent(GetParam().counter, GetParam().totalFiles), GetParam().percent);
    EXPECT_EQ(uninstall::PercentText(GetParam().percent), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressPercentTest,
                         ::testing::Values(PercentCase{0, 4, 0, L"0%"}, PercentCase{1, 4, 25, L"25%"},
                                           PercentCase{3, 4, 75, L"75%"}, PercentCase{0, 0, 0, L"0%"},
                                           PercentCase{2, 3, 66, L"66%"}, PercentCase{89, 100, 89, L"89%"},
                                           PercentCase{19999, 20000, 99, L"99%"},
                                           PercentCase{21474836, 21474837, 99, L"99%"}));

struct ErrorTextCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* message;
    const wchar_t* text;
};

class FileNotDeletedTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(FileNotDeletedTextTest, IsNameCommaMessage) {
    EXPECT_EQ(uninstall::FileNotDeletedText(GetParam().path, GetParam().message), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNotDeletedTextTest,
    ::testing::Values(ErrorTextCase{"NameAfterLastBackslash", L"c:\\g\\bin\\a.dll", L"Denied.\r\n", L"a.dll,Denied.\r\n"},
                      ErrorTextCase{"NameAfterLastForwardSlash", L"c:\\g/x/b.txt", L"m", L"b.txt,m"},
                      ErrorTextCase{"NoSeparator", L"c.txt", L"m", L"c.txt,m"},
                      ErrorTextCase{"NoSystemText", L"c:\\g\\d", L"", L"d,"},
                      ErrorTextCase{"ChineseName", L"c:\\g\\存档.sav", L"m", L"存档.sav,m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemMessageTest, QuotesTheSystemTextAndIsEmptyForUnknownCodes) {
    EXPECT_EQ(uninstall::SystemMessage(ERROR_SHARING_VIOLATION), engine_test::MessageOf(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(uninstall::SystemMessage(ERROR_SHARING_VIOLATION).empty());
    EXPECT_EQ(uninstall::SystemMessage(0x2FFFFFFF), L"");
}

// ---- walks over real trees ------------------------------------------------

struct Walk {
    RecordingProgress progress;
    RecordingReporter reporter;
    int total = 0;
    int counter = 0;
};

void RunWalk(const std::wstring& installDir, Walk& walk, const SkipSet& skipDirs = {}, const SkipSet& skipFiles = {}) {
    walk.total = uninstall::CountFiles(installDir);
    const uninstall::RemovalSinks sinks{walk.total, walk.progress, walk.reporter};
    uninstall::RemoveTree(installDir, walk.counter, skipDirs, skipFiles, sinks);
}

// Skip-list entries as the configuration reader builds them.
std::wstring SkipEntry(const ScratchDir& dir, const std::wstring& relative) {
    return base::LowerAsciiLetters(dir.Path() + L"\\" + relative);
}

TEST(RemoveTreeTest, FourFilesShowZeroTwentyFiveFiftySeventyFive) {
    ScratchDir root(L"FourFiles");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Data"));
    for (const wchar_t* name : {L"\\A.exe", L"\\b.dll", L"\\Data\\c.pak", L"\\Data\\D.PAK"}) {
        ASSERT_TRUE(MakeFile(install + name));
    }
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 4);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(walk.counter, 4);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
}

TEST(RemoveTreeTest, EmptyInstallationGivesNoUpdateAndIsRemoved) {
    ScratchDir root(L"Empty");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Empty\\Deeper"));
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 0);
    EXPECT_TRUE(walk.progress.percents.empty());
    EXPECT_FALSE(FileExists(install));
}

TEST(RemoveTreeTest, MissingDirectoryIsLeftWithoutUpdateOrReport) {
    ScratchDir root(L"Missing");
    Walk walk;
    RunWalk(root / L"NotThere", walk);
    EXPECT_EQ(walk.total, 0);
    EXPECT_TRUE(walk.progress.percents.empty());
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
}

TEST(RemoveTreeTest, SkippedSaveDirectoryWithTenOfHundredFilesEndsTheBarAt89) {
    ScratchDir install(L"SkipSave");
    ASSERT_TRUE(MakeDirectories(install / L"Save"));
    ASSERT_TRUE(MakeDirectories(install / L"Data"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(MakeFile(install / (L"Save\\slot" + std::to_wstring(i) + L".sav")));
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(MakeFile(install / (L"Data\\f" + std::to_wstring(i) + L".dat")));
    Walk walk;
    RunWalk(install.Path(), walk, {SkipEntry(install, L"Save")});
    EXPECT_EQ(walk.total, 100);
    ASSERT_EQ(walk.progress.percents.size(), 90u);
    EXPECT_EQ(walk.progress.percents.back(), 89);
    EXPECT_TRUE(FileExists(install / L"Save\\slot9.sav"));
    EXPECT_FALSE(FileExists(install / L"Data"));
    EXPECT_TRUE(FileExists(install.Path()));
}

struct SkipCase {
    const char* name;
    std::vector<std::wstring> files;  // relative; their folders are made too
    std::vector<std::wstring> skipDirs;  // relative, as written in the configuration
    std::vector<std::wstring> skipFiles;
    std::vector<int> percents;
    std::vector<std::wstring> stay;
    bool installStays;
};

class RemoveTreeSkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(RemoveTreeSkipTest, LeavesExactlyWhatTheSkipListsName) {
    const SkipCase& c = GetParam();
    ScratchDir install(L"Skip");
    for (const std::wstring& file : c.files) {
        ASSERT_TRUE(MakeDirectories(base::DirectoryOf(install / file)));
        ASSERT_TRUE(MakeFile(install / file));
    }
    SkipSet skipDirs, skipFiles;
    for (const std::wstring& dir : c.skipDirs) skipDirs.insert(SkipEntry(install, dir));
    for (const std::wstring& file : c.skipFiles) skipFiles.insert(SkipEntry(install, file));
    Walk walk;
    RunWalk(install.Path(), walk, skipDirs, skipFiles);
    EXPECT_EQ(walk.total, static_cast<int>(c.files.size()));
    EXPECT_EQ(walk.progress.percents, c.percents);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    for (const std::wstring& file : c.files) {
        const bool stays = std::find(c.stay.begin(), c.stay.end(), file) != c.stay.end();
        EXPECT_EQ(FileExists(install / file), stays) << ::testing::PrintToString(file);
    }
    EXPECT_EQ(FileExists(install.Path()), c.installStays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTreeSkipTest,
    ::testing::Values(
        SkipCase{"SkippedFilesAreReachedAndShownButStay",
                 {L"Bin\\Launcher.EXE", L"installedFileList.txt"},
                 {},
                 {L"Bin\\Launcher.EXE", L"installedFileList.txt"},
                 {0, 50},
                 {L"Bin\\Launcher.EXE", L"installedFileList.txt"},
                 true},
        SkipCase{"ConfigurationFileGoesUnlessListed", {L"installedFileList.txt", L"a.txt"}, {}, {}, {0, 50}, {}, false},
        SkipCase{"ListsMatchWhateverCaseTheNamesHaveOnDisk",
                 {L"SAVE\\Slot.SAV", L"Bin\\LAUNCHER.exe", L"Bin\\Other.exe"},
                 {L"Save"},
                 {L"bin\\launcher.EXE"},
                 {0, 33},
                 {L"SAVE\\Slot.SAV", L"Bin\\LAUNCHER.exe"},
                 true},
        SkipCase{"EntriesWithTrailingOrForwardSlashNeverMatch",
                 {L"Save\\Sub\\a", L"Logs\\b"},
                 {L"Save/Sub", L"Logs\\"},
                 {},
                 {0, 50},
                 {},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveTreeTest, ReadOnlyHiddenAndSystemFilesGoOnTheSecondAttemptWithoutReport) {
    ScratchDir root(L"Attributes");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(MakeFile(install + L"\\ReadOnly.cfg", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(MakeFile(install + L"\\Hidden.dat", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(MakeFile(install + L"\\All.sys", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 3);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
}

TEST(RemoveTreeTest, FileHeldOpenWithoutSharingIsReportedWithLowerCasedNameAndStays) {
    ScratchDir root(L"Locked");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Data"));
    ASSERT_TRUE(MakeFile(install + L"\\Data\\Locked.DAT"));
    ASSERT_TRUE(MakeFile(install + L"\\Data\\free.dat"));
    Walk walk;
    {
        base::unique_hfile held(::CreateFileW((install + L"\\Data\\Locked.DAT").c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        RunWalk(install, walk);
    }
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"locked.dat," + engine_test::MessageOf(ERROR_SHARING_VIOLATION)}));
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    EXPECT_TRUE(FileExists(install + L"\\Data\\Locked.DAT"));
    EXPECT_FALSE(FileExists(install + L"\\Data\\free.dat"));
}

TEST(RemoveTreeTest, ChineseNameOfAnUndeletableFileSurvivesTheGbkConversion) {
    ScratchDir root(L"Gbk");
    const std::wstring install = root / L"游戏";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(MakeFile(install + L"\\存档.SAV"));
    Walk walk;
    {
        base::unique_hfile held(::CreateFileW((install + L"\\存档.SAV").c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        RunWalk(install, walk);
    }
    const std::vector<std::wstring> errors = walk.reporter.FileErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 7), L"存档.sav,");
    EXPECT_EQ(base::FromGbk(base::ToGbk(errors[0])), errors[0]);
}

TEST(RemoveTreeTest, LinkToAFolderOutsideIsNotEnteredAndItsTargetStays) {
    ScratchDir root(L"Link");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Bin"));
    ASSERT_TRUE(MakeDirectories(root / L"Outside\\Deep"));
    ASSERT_TRUE(MakeFile(root / L"Outside\\precious.doc"));
    ASSERT_TRUE(MakeFile(root / L"Outside\\Deep\\photo.jpg"));
    ASSERT_TRUE(MakeFile(install + L"\\Bin\\game.exe"));
    engine_test::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
    ASSERT_TRUE(link.IsLink());
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 1);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0}));
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_TRUE(FileExists(root / L"Outside\\precious.doc"));
    EXPECT_TRUE(FileExists(root / L"Outside\\Deep\\photo.jpg"));
    EXPECT_FALSE(FileExists(install + L"\\Bin"));
    // Windows removes the link itself (and then the installation folder);
    // Wine 8 cannot delete a Unix link to a folder through any Win32 call,
    // so there the link stays, still a link and still pointing outside.
    if (FileExists(install + L"\\Shared")) {
        EXPECT_TRUE(link.IsLink());
    }
}

TEST(RemoveTreeTest, SkippedLinkIsLeftAlone) {
    ScratchDir root(L"SkipLink");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(MakeDirectories(root / L"Outside"));
    ASSERT_TRUE(MakeFile(root / L"Outside\\keep.txt"));
    engine_test::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
    ASSERT_TRUE(link.IsLink());
    Walk walk;
    RunWalk(install, walk, {base::LowerAsciiLetters(install + L"\\Shared")});
    EXPECT_TRUE(link.IsLink());
    EXPECT_TRUE(FileExists(root / L"Outside\\keep.txt"));
}

TEST(RemoveTreeTest, DirectoryWhosePatternExceeds259CharactersIsLeftUntouched) {
    ScratchDir root(L"Long");
    std::wstring parent = root / L"Game";
    while (parent.size() < 200) parent += L"\\abcdefghij";
    const std::wstring deep = parent + L"\\" + std::wstring(255 - parent.size(), L'x');  // pattern: 260 characters
    ASSERT_TRUE(MakeDirectories(deep));
    ASSERT_TRUE(MakeFile(deep + L"\\f"));
    Walk walk;
    RunWalk(root / L"Game", walk);
    EXPECT_EQ(walk.total, 0);
    EXPECT_TRUE(walk.progress.percents.empty());
    EXPECT_TRUE(FileExists(deep + L"\\f"));
}

}  // namespace
