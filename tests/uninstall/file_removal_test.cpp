/*
 * Tests the removal of an installation folder in two layers. First come the pure decisions, such
 * as whether a listed name may be opened or an opened object is the one that was listed, each
 * driven by a table and without touching the disk. Then RunWalk opens, counts and removes real
 * trees in scratch folders, while recording sinks collect the percentages and the reported errors.
 * Several tests act from inside the progress callback to change the tree in the middle of a walk.
 * Those that need Unix names or symbolic links build them through a shell script and are skipped
 * where none can run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/unix_command.h"
#include "uninstall/config_reader.h"
#include "uninstall/file_removal.h"
#include "uninstall/folder_handles.h"
#include "uninstall/install_folder.h"

namespace {

using testing_support::MakeFile;
using testing_support::RecordingProgress;
using testing_support::RecordingReporter;
using testing_support::FileExists;
using testing_support::MakeDirectories;
using testing_support::ScratchDir;
using uninstall::SkipSet;

// ---- the walk's decisions -------------------------------------------------

struct ListedNameCase {
    const char* name;
    std::wstring listed;
    uninstall::ListedName verdict;
};

class ClassifyListedNameTest : public ::testing::TestWithParam<ListedNameCase> {};

TEST_P(ClassifyListedNameTest, OpensOnlyNamesThatStayInTheirFolder) {
    EXPECT_EQ(uninstall::ClassifyListedName(GetParam().listed), GetParam().verdict);
}

// The verdict rests on the text alone. A separator of either kind makes a name Unsafe because
// opening it could lead out of the folder being listed, and an empty name would open that folder
// itself. `con`, `...` and `readme. ` are Openable even though ordinary Win32 path handling would
// change their meaning. Just `.` and `..` count as Self; three dots are an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyListedNameTest,
    ::testing::Values(ListedNameCase{"DotIsSelf", L".", uninstall::ListedName::Self},
                      ListedNameCase{"DotDotIsSelf", L"..", uninstall::ListedName::Self},
                      ListedNameCase{"PlainFile", L"a.txt", uninstall::ListedName::Openable},
                      ListedNameCase{"DotPrefixedName", L"...", uninstall::ListedName::Openable},
                      ListedNameCase{"TrailingDotAndSpace", L"readme. ", uninstall::ListedName::Openable},
                      ListedNameCase{"DeviceName", L"con", uninstall::ListedName::Openable},
                      ListedNameCase{"ChineseName", L"存档", uninstall::ListedName::Openable},
                      ListedNameCase{"ClimbingBackslashes", L"..\\..\\victim.txt", uninstall::ListedName::Unsafe},
                      ListedNameCase{"ForwardSlash", L"a/b", uninstall::ListedName::Unsafe},
                      ListedNameCase{"LoneBackslash", L"\\", uninstall::ListedName::Unsafe},
                      ListedNameCase{"EmptyWouldOpenTheFolderItself", L"", uninstall::ListedName::Unsafe}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
// A link to a folder carries the directory bit as well, so testing that bit alone would take a
// link for a real folder.
constexpr DWORD kLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

struct FolderVerdictCase {
    const char* name;
    // Attributes followed by a file id, as the listing gave them. An id of 0 means the listing
    // supplied none, in which case the ids cannot be compared.
    uninstall::ObjectFacts listed;
    // The same two facts, taken from the handle after opening. They can differ from the listed
    // ones if the entry was replaced in between, or if the open followed a link.
    uninstall::ObjectFacts opened;
    uninstall::FolderVerdict verdict;
};

class JudgeOpenedFolderTest : public ::testing::TestWithParam<FolderVerdictCase> {};

TEST_P(JudgeOpenedFolderTest, EntersOnlyTheFolderThatWasListed) {
    EXPECT_EQ(uninstall::JudgeOpenedFolder(GetParam().listed, GetParam().opened), GetParam().verdict);
}

// Ids that differ mean Leave: listed 7, opened 9 is another folder under the same name. With a
// listed id of 0 the opened attributes decide, so a folder is entered and a link is removed as a
// link. A listed link that opens as a plain folder is left even with equal ids, because the handle
// then stands for the link's target. Differences in bits such as hidden or read-only do not
// matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeOpenedFolderTest,
    ::testing::Values(
        FolderVerdictCase{"FolderAsListedIsEntered", {kFolder, 7}, {kFolder, 7}, uninstall::FolderVerdict::Enter},
        FolderVerdictCase{"HiddenReadOnlyFolderIsEntered", {kFolder | FILE_ATTRIBUTE_HIDDEN, 7},
                          {kFolder | FILE_ATTRIBUTE_READONLY, 7}, uninstall::FolderVerdict::Enter},
        FolderVerdictCase{"NoFileIdInTheListingTrustsTheHandle", {kFolder, 0}, {kFolder, 5},
                          uninstall::FolderVerdict::Enter},
        FolderVerdictCase{"FolderReplacedAfterListingIsLeft", {kFolder, 7}, {kFolder, 9},
                          uninstall::FolderVerdict::Leave},
        FolderVerdictCase{"LinkOpenedAsItselfIsRemovedAsLink", {kLink, 7}, {kLink, 7},
                          uninstall::FolderVerdict::RemoveAsLink},
        FolderVerdictCase{"LinkInPlaceOfAListedFolderIsRemovedAsLink", {kFolder, 0}, {kLink, 5},
                          uninstall::FolderVerdict::RemoveAsLink},
        FolderVerdictCase{"ListedLinkThatTheOpenFollowedIsLeft", {kLink, 9}, {kFolder, 9},
                          uninstall::FolderVerdict::Leave},
        FolderVerdictCase{"LinkReplacedAfterListingIsLeft", {kLink, 7}, {kLink, 8}, uninstall::FolderVerdict::Leave},
        FolderVerdictCase{"FolderThatBecameAFileIsLeft", {kFolder, 7}, {FILE_ATTRIBUTE_ARCHIVE, 7},
                          uninstall::FolderVerdict::Leave},
        FolderVerdictCase{"FileListingIsNoFolder", {FILE_ATTRIBUTE_ARCHIVE, 7}, {kFolder, 7},
                          uninstall::FolderVerdict::Leave}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedDeletionCase {
    const char* name;
    DWORD error;
    // Limits the retry to one. The same access-denied error that leads to clearing the attributes
    // the first time is reported the second time, so a file that stays denied cannot keep the walk
    // in a loop.
    bool firstAttempt;
    uninstall::FailedDeletion next;
};

class JudgeFailedDeletionTest : public ::testing::TestWithParam<FailedDeletionCase> {};

TEST_P(JudgeFailedDeletionTest, RetriesOnlyAfterAccessDenied) {
    EXPECT_EQ(uninstall::JudgeFailedDeletion(GetParam().error, GetParam().firstAttempt), GetParam().next);
}

// Attributes are touched after access denied and for no other error, so a file that is in use
// keeps them. Errors saying that the file or its path has gone, or that its deletion is already
// pending, mean the goal is reached and give Forget on either attempt.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeFailedDeletionTest,
    ::testing::Values(
        FailedDeletionCase{"AccessDeniedFirst", ERROR_ACCESS_DENIED, true,
                           uninstall::FailedDeletion::RetryAfterClearingAttributes},
        FailedDeletionCase{"AccessDeniedAgain", ERROR_ACCESS_DENIED, false, uninstall::FailedDeletion::Report},
        FailedDeletionCase{"SharingViolationKeepsAttributes", ERROR_SHARING_VIOLATION, true,
                           uninstall::FailedDeletion::Report},
        FailedDeletionCase{"VanishedFile", ERROR_FILE_NOT_FOUND, true, uninstall::FailedDeletion::Forget},
        FailedDeletionCase{"VanishedFileOnRetry", ERROR_FILE_NOT_FOUND, false, uninstall::FailedDeletion::Forget},
        FailedDeletionCase{"VanishedPath", ERROR_PATH_NOT_FOUND, true, uninstall::FailedDeletion::Forget},
        FailedDeletionCase{"BeingDeletedBySomeoneElse", ERROR_DELETE_PENDING, true,
                           uninstall::FailedDeletion::Forget},
        FailedDeletionCase{"OtherFailure", ERROR_INVALID_NAME, true, uninstall::FailedDeletion::Report}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileVerdictCase {
    const char* name;
    uninstall::ObjectFacts listed;
    // Compared with the id in `listed`. A listed id of 0 again means there is nothing to compare,
    // and the name alone decides.
    ULONGLONG openedFileId;
    // Whether the path the handle reports is the listed entry's own path, the question
    // NamesListedEntry answers below. It is false when the open went through a link to some other
    // file.
    bool namesItself;
    uninstall::FileVerdict verdict;
};

class JudgeOpenedFileTest : public ::testing::TestWithParam<FileVerdictCase> {};

TEST_P(JudgeOpenedFileTest, DeletesOnlyThroughTheListedEntryItself) {
    const FileVerdictCase& c = GetParam();
    EXPECT_EQ(uninstall::JudgeOpenedFile(c.listed, c.openedFileId, c.namesItself), c.verdict);
}

// Both tests have to pass. In LinkThatTheOpenFollowedIsLeft the ids agree, 7 and 7, and the name
// alone gives the link away; in ReplacedAfterListingIsLeft the name fits and the id, 8 instead of
// 7, reveals the exchange. Deleting on one test alone would take a file that was not listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeOpenedFileTest,
    ::testing::Values(
        FileVerdictCase{"FileAsListedIsDeleted", {FILE_ATTRIBUTE_ARCHIVE, 7}, 7, true, uninstall::FileVerdict::Delete},
        FileVerdictCase{"NoFileIdInTheListingTrustsTheName", {FILE_ATTRIBUTE_ARCHIVE, 0}, 9, true,
                        uninstall::FileVerdict::Delete},
        FileVerdictCase{"ReplacedAfterListingIsLeft", {FILE_ATTRIBUTE_ARCHIVE, 7}, 8, true,
                        uninstall::FileVerdict::Leave},
        FileVerdictCase{"LinkThatTheOpenFollowedIsLeft", {FILE_ATTRIBUTE_ARCHIVE, 7}, 7, false,
                        uninstall::FileVerdict::Leave},
        FileVerdictCase{"ReplacedByALinkIsLeft", {FILE_ATTRIBUTE_ARCHIVE, 7}, 9, false,
                        uninstall::FileVerdict::Leave}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const wchar_t* folder;
    const wchar_t* listed;
    // The full path reported for the open handle. Like `folder` it starts at the volume's root,
    // without a drive letter.
    const wchar_t* opened;
    bool namesItself;
};

class NamesListedEntryTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesListedEntryTest, IsTheFolderThenTheListedName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(uninstall::NamesListedEntry(c.folder, c.listed, c.opened), c.namesItself);
}

// The opened path must be the folder, one separator and the listed name, in the same letter case.
// Trailing dots and blanks are forgiven: listed `a.txt ` may come back as `\G\a.txt`, and
// `\G\Data` as `\G\Data.`. That leniency must not leave an empty name, so `...` opened as `\G\` is
// refused. `\Games\Gx\a.dat` shows that a mere prefix match on the folder is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesListedEntryTest,
    ::testing::Values(NameCase{"ItsOwnName", L"\\Games\\G", L"a.dat", L"\\Games\\G\\a.dat", true},
                      NameCase{"BelowTheRoot", L"\\", L"a.dat", L"\\a.dat", true},
                      NameCase{"TargetElsewhere", L"\\Games\\G", L"a.dat", L"\\Windows\\win.ini", false},
                      NameCase{"TargetBesideItUnderAnotherName", L"\\Games\\G", L"a.dat", L"\\Games\\G\\b.dat", false},
                      NameCase{"SameNameInAnotherFolder", L"\\Games\\G", L"a.dat", L"\\Games\\H\\a.dat", false},
                      NameCase{"SameNameInASubfolder", L"\\Games\\G", L"a.dat", L"\\Games\\G\\x\\a.dat", false},
                      NameCase{"OtherLetterCaseIsAnotherName", L"\\Games\\G", L"a.dat", L"\\Games\\G\\A.dat", false},
                      NameCase{"FolderNameRunsOn", L"\\Games\\G", L"a.dat", L"\\Games\\Gx\\a.dat", false},
                      NameCase{"NoListedName", L"\\Games\\G", L"", L"\\Games\\G\\", false},
                      NameCase{"TrailingBlankAsGiven", L"\\G", L"a.txt ", L"\\G\\a.txt ", true},
                      NameCase{"TrailingBlankDroppedByTheSystem", L"\\G", L"a.txt ", L"\\G\\a.txt", true},
                      NameCase{"TrailingDotsAndBlanksDropped", L"\\G", L"x. . ", L"\\G\\x", true},
                      NameCase{"ShortenedNameElsewhere", L"\\G", L"a.txt ", L"\\H\\a.txt", false},
                      NameCase{"FolderWithTrailingDotDropped", L"\\G\\Data", L"f.dat", L"\\G\\Data.\\f.dat", true},
                      NameCase{"FolderWithTrailingBlankKept", L"\\G\\Data", L"f.dat", L"\\G\\Data \\f.dat", true},
                      NameCase{"NameOfOnlyDots", L"\\G", L"...", L"\\G\\", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoesLastTest, TheUninstallerAndItsConfigurationInAnyCase) {
    for (const wchar_t* name : {L"uninst.exe", L"UNINST.EXE", L"installedFileList.txt", L"INSTALLEDFILELIST.TXT"}) {
        EXPECT_TRUE(uninstall::GoesLast(name)) << ::testing::PrintToString(std::wstring(name));
    }
    // The whole name has to match, apart from letter case. The last one differs from the
    // configuration's name by a trailing blank, which makes it a different file to the walk.
    for (const wchar_t* name : {L"uninst.exe.bak", L"uninst", L"game.exe", L"installedFileList.txt "}) {
        EXPECT_FALSE(uninstall::GoesLast(name)) << ::testing::PrintToString(std::wstring(name));
    }
}

// The first three codes say that the system does not know the request, so another way of deleting
// is worth trying. The second group are answers about the particular file or folder; falling back
// on those would hide the real reason.
TEST(MeansNoPosixDeletionTest, FallsBackOnlyWhenTheSystemLacksPosixDeletion) {
    for (DWORD error : {ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION}) {
        EXPECT_TRUE(uninstall::MeansNoPosixDeletion(error)) << error;
    }
    for (DWORD error : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DIR_NOT_EMPTY, ERROR_FILE_NOT_FOUND}) {
        EXPECT_FALSE(uninstall::MeansNoPosixDeletion(error)) << error;
    }
}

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

// The percentage is counter * 100 / totalFiles without rounding up: 2 of 3 gives 66, and 19999 of
// 20000 still gives 99. Zero files must give 0 instead of a division by zero. 21474836 is the
// largest counter whose product with 100, 2147483600, still fits in a signed 32-bit int.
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

// The name starts after the last separator of either kind, and the message follows the comma
// untouched, including its line break. The comma stays when there is no message, giving `d,`, so a
// reader can still split the text there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNotDeletedTextTest,
    ::testing::Values(ErrorTextCase{"NameAfterLastBackslash", L"c:\\g\\bin\\a.dll", L"Denied.\r\n", L"a.dll,Denied.\r\n"},
                      ErrorTextCase{"NameAfterLastForwardSlash", L"c:\\g/x/b.txt", L"m", L"b.txt,m"},
                      ErrorTextCase{"NoSeparator", L"c.txt", L"m", L"c.txt,m"},
                      ErrorTextCase{"NoSystemText", L"c:\\g\\d", L"", L"d,"},
                      ErrorTextCase{"ChineseName", L"c:\\g\\存档.sav", L"m", L"存档.sav,m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemMessageTest, QuotesTheSystemTextAndIsEmptyForUnknownCodes) {
    EXPECT_EQ(uninstall::SystemMessage(ERROR_SHARING_VIOLATION), testing_support::MessageOf(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(uninstall::SystemMessage(ERROR_SHARING_VIOLATION).empty());
    // A code without a system text gives an empty string, not a failure. Passed on to
    // FileNotDeletedText, it yields the form that ends in the comma.
    EXPECT_EQ(uninstall::SystemMessage(0x2FFFFFFF), L"");
}

// ---- walks over real trees ------------------------------------------------

struct Walk {
    // Receives one percentage for each file the walk reaches, in walking order, so its length is
    // also the number of files reached.
    RecordingProgress progress;
    RecordingReporter reporter;
    // Set by counting before anything is removed. It includes files in skipped folders, which the
    // walk does not reach later, so `counter` may end below it.
    int total = 0;
    // Goes up for each file reached, whether it was deleted or had to be left; in the tests with
    // links it also includes the links that stayed.
    int counter = 0;
};

// The walk as the worker runs it: from the installation directory opened
// without following a link, counted, then removed through that handle.
void RunWalk(const std::wstring& installDir, uninstall::IUninstallProgress& progress,
             uninstall::IUninstallReporter& reporter, int& total, int& counter, const SkipSet& skipDirs,
             const SkipSet& skipFiles) {
    // One handle serves both the count and the removal, so both work on the same folder even if
    // its name leads elsewhere by then. For a missing directory the open yields nothing usable;
    // the count is then 0 and the removal does nothing.
    base::unique_hfile folder = uninstall::OpenFolderNoFollow(installDir);
    total = uninstall::CountFiles(folder.get());
    const uninstall::RemovalSinks sinks{total, progress, reporter};
    // The handle is handed over, not lent, so the caller must not use `folder` afterwards.
    // `installDir` is still needed as text, since the skip lists hold full lower-cased paths.
    uninstall::RemoveTree(std::move(folder), installDir, counter, skipDirs, skipFiles, sinks);
}

void RunWalk(const std::wstring& installDir, Walk& walk, const SkipSet& skipDirs = {}, const SkipSet& skipFiles = {}) {
    RunWalk(installDir, walk.progress, walk.reporter, walk.total, walk.counter, skipDirs, skipFiles);
}

// Skip-list entries as the configuration reader builds them.
std::wstring SkipEntry(const ScratchDir& dir, const std::wstring& relative) {
    std::wstring entry;
    // An entry the reader would refuse fails the test here, as a caller of this helper relies on
    // its entry having an effect. SkipEntries below drops refused values silently instead, just as
    // the reader does.
    EXPECT_TRUE(uninstall::SkipListEntry(dir.Path(), relative, entry)) << ::testing::PrintToString(relative);
    return entry;
}

// The entries the configuration reader keeps of `values`.
SkipSet SkipEntries(const ScratchDir& dir, const std::vector<std::wstring>& values) {
    // Being a set, it folds duplicates together, whereas the lists in UninstallConfig keep them.
    // For the walk that makes no difference, as it just asks whether a path is contained.
    SkipSet entries;
    for (const std::wstring& value : values) {
        std::wstring entry;
        if (uninstall::SkipListEntry(dir.Path(), value, entry)) entries.insert(entry);
    }
    return entries;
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
    // Each file is shown with the number of files done before it: 0, 1, 2 and 3 of 4. The walk
    // itself therefore does not show 100, although the counter ends at 4.
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(walk.counter, 4);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
}

// Folders do not count as files, so a tree of empty folders has a total of 0 and produces no
// progress, but is still removed from the bottom up.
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

// The ten files in Save count towards the total of 100 but are not reached, because a skipped
// folder is not entered. The 90 files in Data are shown as 0 to 89, and the bar stops there. The
// installation folder has to stay as well, since Save is still in it.
TEST(RemoveTreeTest, SkippedSaveDirectoryWithTenOfHundredFilesEndsTheBarAt89) {
    ScratchDir install(L"SkipSave");
    ASSERT_TRUE(MakeDirectories(install / L"Save"));
    ASSERT_TRUE(MakeDirectories(install / L"Data"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(MakeFile(install / (L"Save\\slot" + std::to_wstring(i) + L".sav")));
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(MakeFile(install / (L"Data\\f" + std::to_wstring(i) + L".dat")));
    Walk walk;
    RunWalk(install.Path(), walk, {SkipEntry(install, L"Save")});
    EXPECT_EQ(walk.total, 100);
    // Has to end the test on failure, because back() on an empty vector is undefined.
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
    // One value for each file reached. Files named in skipFiles are reached and shown although
    // they stay; files inside a skipped folder do not appear here, yet they still enlarge the
    // total used for the percentages.
    std::vector<int> percents;
    // Must use the same spelling as `files`, since the two are compared as plain text.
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
    // The raw values go through the same function as in the configuration reader. Lower-casing
    // them by hand would bypass the normalising that some of the cases are about.
    const SkipSet skipDirs = SkipEntries(install, c.skipDirs);
    const SkipSet skipFiles = SkipEntries(install, c.skipFiles);
    Walk walk;
    RunWalk(install.Path(), walk, skipDirs, skipFiles);
    EXPECT_EQ(walk.total, static_cast<int>(c.files.size()));
    EXPECT_EQ(walk.progress.percents, c.percents);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    for (const std::wstring& file : c.files) {
        // Each file is checked in both directions: one that should have gone but stayed fails the
        // test just like one that was lost.
        const bool stays = std::find(c.stay.begin(), c.stay.end(), file) != c.stay.end();
        EXPECT_EQ(FileExists(install / file), stays) << ::testing::PrintToString(file);
    }
    EXPECT_EQ(FileExists(install.Path()), c.installStays);
}

// In the third row three files are counted, but SAVE is skipped as a folder, so two are reached
// and shown as 0 and 1 * 100 / 3 = 33. In the fourth row both folders are skipped and no
// percentage appears at all. In the last row `Bin\..\Bin\b.exe` would lead back to b.exe, but an
// entry that climbs is discarded, so b.exe is deleted.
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
        // Configured entries are normalised to the form the walk builds, so
        // these match where the raw text never could.
        SkipCase{"EntriesWithTrailingOrForwardSlashMatchOnceNormalised",
                 {L"Save\\Sub\\a", L"Logs\\b"},
                 {L"Save/Sub", L"Logs\\"},
                 {},
                 {},
                 {L"Save\\Sub\\a", L"Logs\\b"},
                 true},
        SkipCase{"LeadingDotSegmentMatchesAndClimbingEntryIsIgnored",
                 {L"Bin\\a.exe", L"Bin\\b.exe"},
                 {},
                 {L".\\Bin\\a.exe", L"Bin\\..\\Bin\\b.exe"},
                 {0, 50},
                 {L"Bin\\a.exe"},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// A first refusal with access denied leads to clearing the attributes and one more attempt, as in
// JudgeFailedDeletion. The refusal that the second attempt cures must not show up in the report.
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
        // A share mode of 0 makes any further open that wants to read, write or delete fail with a
        // sharing violation. The inner scope keeps the handle open for the whole walk and closes
        // it before the checks.
        base::unique_hfile held(::CreateFileW((install + L"\\Data\\Locked.DAT").c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        RunWalk(install, walk);
    }
    // The name is reported in lower case although the disk has `Locked.DAT`, because the walk
    // builds its paths in lower case. Data and Game stay as well, being not empty, but no report
    // of their own is expected for them.
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"locked.dat," + testing_support::MessageOf(ERROR_SHARING_VIOLATION)}));
    // The file that stayed still advances the progress, so two files give two updates whichever of
    // them comes first.
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    EXPECT_TRUE(FileExists(install + L"\\Data\\Locked.DAT"));
    EXPECT_FALSE(FileExists(install + L"\\Data\\free.dat"));
}

// Only a denied deletion is retried after clearing the attributes: a file in
// use elsewhere keeps read-only and hidden.
TEST(RemoveTreeTest, FileHeldOpenKeepsItsAttributes) {
    ScratchDir root(L"HeldAttributes");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    const std::wstring held = install + L"\\Held.cfg";
    ASSERT_TRUE(MakeFile(held, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    Walk walk;
    {
        base::unique_hfile holder(
            ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder);
        RunWalk(install, walk);
    }
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"held.cfg," + testing_support::MessageOf(ERROR_SHARING_VIOLATION)}));
    // A sharing violation is reported on the first attempt, so the step that clears attributes is
    // not reached. Had it been, the file would stay on disk with its two attributes gone.
    EXPECT_EQ(::GetFileAttributesW(held.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// Progress that runs `action` once, when the `trigger`-th file is reached:
// the walk is then at that file, on its own thread of work.
class TriggeringProgress : public RecordingProgress {
public:
    // `trigger` counts from 1. The action runs on the walk's own thread and the walk waits for it
    // to return, so whatever it changes on disk is complete before the next file is handled.
    TriggeringProgress(size_t trigger, std::function<void()> action) : trigger_(trigger), action_(std::move(action)) {}
    void OnFileReached(int percent) override {
        // The base class has to record first: the comparison below relies on `percents` already
        // including the current file. With the order reversed, a trigger of 1 would fire at the
        // second file.
        RecordingProgress::OnFileReached(percent);
        // Equality makes the action run a single time, as the size grows by one with each call.
        // With a trigger beyond the number of files it would not run at all.
        if (percents.size() == trigger_) action_();
    }

private:
    size_t trigger_;
    std::function<void()> action_;
};

// Files someone else deletes after the walk listed them are no failure.
TEST(RemoveTreeTest, FilesThatVanishDuringTheWalkAreNotReported) {
    ScratchDir root(L"Vanish");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(MakeFile(install + L"\\f" + std::to_wstring(i)));
    int vanished = 0;
    TriggeringProgress progress(1, [&] {
        for (int i = 0; i < 10; ++i) vanished += ::DeleteFileW((install + L"\\f" + std::to_wstring(i)).c_str()) ? 1 : 0;
    });
    RecordingReporter reporter;
    int total = 0, counter = 0;
    RunWalk(install, progress, reporter, total, counter, {}, {});
    // Nine and not ten: the progress call comes after the walk has dealt with the file, so the
    // first one is already gone when the action tries to delete the whole set. The other nine have
    // vanished by the time the walk gets to them, which JudgeFailedDeletion answers with Forget.
    EXPECT_EQ(vanished, 9);
    EXPECT_TRUE(reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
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
    // The first seven characters are the two Chinese ones, `.sav` and the comma. The extension is
    // lower-cased like any ASCII letters, while the Chinese characters stay as they are.
    EXPECT_EQ(errors[0].substr(0, 7), L"存档.sav,");
    // Converts the whole text, name and system message together, to GBK and back. A character that
    // GBK lacks would not come back the same.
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
    // The target is relative to the folder that holds the link, so from Game it leads up to the
    // scratch root and into Outside. The link object is declared after `root`, so it is destroyed
    // first, while the scratch folder still exists.
    testing_support::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
    ASSERT_TRUE(link.IsLink());
    Walk walk;
    RunWalk(install, walk);
    // The link counts neither as a file nor as a folder to look into. Had it been followed, the
    // two files in Outside would have raised the total to 3.
    EXPECT_EQ(walk.total, 1);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0}));
    EXPECT_TRUE(FileExists(root / L"Outside\\precious.doc"));
    EXPECT_TRUE(FileExists(root / L"Outside\\Deep\\photo.jpg"));
    EXPECT_FALSE(FileExists(install + L"\\Bin"));
    // Windows removes the link itself (and then the installation folder);
    // Wine 8 cannot delete a Unix link to a folder through any Win32 call,
    // so there the link stays, still a link and still pointing outside, and
    // is reported as left.
    if (FileExists(install + L"\\Shared")) {
        EXPECT_TRUE(link.IsLink());
        EXPECT_EQ(walk.reporter.FileErrors(),
                  std::vector<std::wstring>{L"shared," + testing_support::MessageOf(uninstall::kNotTheListedEntry)});
    } else {
        EXPECT_TRUE(walk.reporter.FileErrors().empty());
    }
}

TEST(RemoveTreeTest, SkippedLinkIsLeftAlone) {
    ScratchDir root(L"SkipLink");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(MakeDirectories(root / L"Outside"));
    ASSERT_TRUE(MakeFile(root / L"Outside\\keep.txt"));
    testing_support::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
    ASSERT_TRUE(link.IsLink());
    Walk walk;
    // The link is named as a skipped folder, by its lower-cased full path. Without the entry the
    // walk would try to remove the link itself; with it, the link must still be there and still be
    // a link.
    RunWalk(install, walk, {base::LowerAsciiLetters(install + L"\\Shared")});
    EXPECT_TRUE(link.IsLink());
    EXPECT_TRUE(FileExists(root / L"Outside\\keep.txt"));
}

// More entries than one read of the listing returns, deleted while listed.
TEST(RemoveTreeTest, ThousandsOfFilesInOneFolderAreAllReachedAndRemoved) {
    ScratchDir root(L"Many");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    // The names alone come to 82,890 characters, over 160,000 bytes in UTF-16, so the listing has
    // to be fetched in several pieces. Because files disappear between those pieces, a position
    // that shifted with the deletions would skip some of them, and the counts below would fall
    // short of 3000.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(MakeFile(install + L"\\file-with-a-longer-name-" + std::to_wstring(i)));
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 3000);
    EXPECT_EQ(walk.counter, 3000);
    EXPECT_EQ(walk.progress.percents.size(), 3000u);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
}

// The walk hands no path to the system, so a folder whose search pattern
// (path + "\\*.*") would pass 259 characters is emptied like any other.
TEST(RemoveTreeTest, DirectoryWhosePatternExceeds259CharactersIsRemovedLikeAnyOther) {
    ScratchDir root(L"Long");
    std::wstring parent = root / L"Game";
    while (parent.size() < 200) parent += L"\\abcdefghij";
    // The loop above stops at 200 to 210 characters as long as the scratch path starts below 200,
    // which leaves 45 to 55 for this last name. Together with its separator the folder's path is
    // then exactly 256 characters long, and the four of `\*.*` bring the pattern to 260.
    const std::wstring deep = parent + L"\\" + std::wstring(255 - parent.size(), L'x');  // pattern: 260 characters
    ASSERT_TRUE(MakeDirectories(deep));
    ASSERT_TRUE(MakeFile(deep + L"\\f"));
    Walk walk;
    RunWalk(root / L"Game", walk);
    EXPECT_EQ(walk.total, 1);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0}));
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(root / L"Game"));
}

// ---- names and paths that Win32 path handling would bend -------------------

// A path the system takes as it stands: no trailing dots or spaces dropped, no
// device names, no length limit.
std::wstring Verbatim(const std::wstring& path) { return L"\\\\?\\" + path; }

// The table varies where the awkward part sits: in the file's name, in a folder above it, or in
// the sheer length of the path.
struct AwkwardNameCase {
    const char* name;
    std::wstring folder;  // below the installation, "" for none; may be long
    std::wstring file;
};

class RemoveTreeAwkwardNameTest : public ::testing::TestWithParam<AwkwardNameCase> {};

TEST_P(RemoveTreeAwkwardNameTest, IsRemovedLikeAnyOtherWithoutReport) {
    ScratchDir root(L"Awkward");
    const std::wstring install = root / L"Game";
    const std::wstring folder = GetParam().folder.empty() ? install : install + L"\\" + GetParam().folder;
    // The set-up needs verbatim paths just as the checks do. With an ordinary path the system
    // would turn `Data.` into `Data` and `con` into a device, and the case would test a harmless
    // name.
    ASSERT_TRUE(MakeDirectories(Verbatim(folder)));
    const std::wstring file = folder + L"\\" + GetParam().file;
    ASSERT_TRUE(MakeFile(Verbatim(file)));
    // An ordinary neighbour directly in the installation folder. It makes the total 2 and the
    // percentages 0 and 50, which shows that the awkward file was counted and reached, not passed
    // over.
    ASSERT_TRUE(MakeFile(install + L"\\plain.dat"));
    // Confirms that the name exists on disk exactly as meant; otherwise its absence after the walk
    // would prove nothing.
    ASSERT_TRUE(FileExists(Verbatim(file)));
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 2);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(Verbatim(file)));
    EXPECT_FALSE(FileExists(Verbatim(install)));
}

// Folders of 30 characters each until the path passes `length` characters.
std::wstring FoldersLongerThan(size_t length) {
    // The number at the end of each level is the length of the path so far, which keeps the names
    // distinct. The length goes 6, 29, 53, 77, 101 and from there up by 25 each time, so a limit
    // of 259 stops at 276 and one of 300 stops at 301.
    std::wstring path = L"Levels";
    while (path.size() <= length) path += L"\\level-of-a-deep-tree-" + std::to_wstring(path.size());
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTreeAwkwardNameTest,
    ::testing::Values(AwkwardNameCase{"TrailingDot", L"", L"readme."},
                      AwkwardNameCase{"TrailingSpace", L"", L"notes.txt "},
                      AwkwardNameCase{"TrailingDotsAndSpaces", L"", L"x. . "},
                      AwkwardNameCase{"FolderWithTrailingDot", L"Data.", L"f.dat"},
                      AwkwardNameCase{"FolderWithTrailingSpace", L"Data ", L"f.dat"},
                      AwkwardNameCase{"DeviceCon", L"", L"con"},
                      AwkwardNameCase{"DeviceNul", L"", L"nul"},
                      AwkwardNameCase{"DeviceAuxWithExtension", L"", L"aux.txt"},
                      AwkwardNameCase{"DeviceCom1", L"", L"com1"},
                      AwkwardNameCase{"DeviceLpt1InAFolder", L"Logs", L"LPT1.log"},
                      AwkwardNameCase{"PathOver300Characters", FoldersLongerThan(300), L"deep.dat"},
                      AwkwardNameCase{"BelowAFolderWhosePatternPasses259", FoldersLongerThan(259),
                                      std::wstring(200, L'n') + L".dat"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InstallationNameCase {
    const char* name;
    std::wstring folder;
};

class RemoveTreeInstallationNameTest : public ::testing::TestWithParam<InstallationNameCase> {};

// The installation folder is reached by its own name, not by the one Win32
// path rules would shorten it to (a folder beside it of that name stays).
TEST_P(RemoveTreeInstallationNameTest, IsRemovedAndTheFolderOfTheShortenedNameStays) {
    ScratchDir root(L"InstallName");
    const std::wstring install = root / GetParam().folder;
    ASSERT_TRUE(MakeDirectories(Verbatim(install + L"\\Data")));
    ASSERT_TRUE(MakeFile(Verbatim(install + L"\\Data\\a.dat")));
    ASSERT_TRUE(MakeFile(Verbatim(install + L"\\b.dat")));
    // `Game` is what ordinary path handling makes of `Game ` or `Game.`. If the walk opened the
    // installation by such a path, it would empty this folder and leave the real one.
    ASSERT_TRUE(MakeDirectories(root / L"Game"));
    ASSERT_TRUE(MakeFile(root / L"Game\\other.dat"));
    Walk walk;
    // Passes the plain path without the verbatim prefix, so keeping the trailing dot or blank is
    // up to the code that opens the installation folder.
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 2);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(Verbatim(install)));
    EXPECT_TRUE(FileExists(root / L"Game\\other.dat"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveTreeInstallationNameTest,
                         ::testing::Values(InstallationNameCase{"TrailingBlank", L"Game "},
                                           InstallationNameCase{"TrailingDot", L"Game."},
                                           InstallationNameCase{"TrailingDotsAndBlanks", L"Game. ."}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VerbatimCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* verbatim;
};

class VerbatimPathTest : public ::testing::TestWithParam<VerbatimCase> {};

TEST_P(VerbatimPathTest, KeepsTheNameAsGivenAndResolvesOnlySeparatorsAndDots) {
    EXPECT_EQ(uninstall::VerbatimPath(GetParam().path), GetParam().verbatim);
}

// A verbatim path is not tidied up by the system, so the function has to resolve slashes, doubled
// separators and dot segments itself: `C:\Games\.\x\..\G` becomes `\\?\C:\Games\G`, and `..` at
// the root stays at the root. A share changes its beginning to `\\?\UNC\`. Relative paths and
// `C:G` depend on a current directory and are returned as given, as are device paths.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerbatimPathTest,
    ::testing::Values(VerbatimCase{"TrailingBlankKept", L"C:\\Games\\Blank ", L"\\\\?\\C:\\Games\\Blank "},
                      VerbatimCase{"TrailingDotKept", L"C:\\Games\\Dot.", L"\\\\?\\C:\\Games\\Dot."},
                      VerbatimCase{"TrailingSeparatorDropped", L"C:\\Games\\G\\", L"\\\\?\\C:\\Games\\G"},
                      VerbatimCase{"ForwardAndRepeatedSeparators", L"c:/Games//G", L"\\\\?\\c:\\Games\\G"},
                      VerbatimCase{"DotSegments", L"C:\\Games\\.\\x\\..\\G", L"\\\\?\\C:\\Games\\G"},
                      VerbatimCase{"DotDotStopsAtTheRoot", L"C:\\..\\..\\G", L"\\\\?\\C:\\G"},
                      VerbatimCase{"DriveRoot", L"C:\\", L"\\\\?\\C:\\"},
                      VerbatimCase{"Share", L"\\\\srv\\share\\Games\\G ", L"\\\\?\\UNC\\srv\\share\\Games\\G "},
                      VerbatimCase{"ShareRoot", L"\\\\srv\\share", L"\\\\?\\UNC\\srv\\share\\"},
                      VerbatimCase{"AlreadyVerbatim", L"\\\\?\\C:\\G ", L"\\\\?\\C:\\G "},
                      VerbatimCase{"DevicePathUnchanged", L"\\\\.\\C:", L"\\\\.\\C:"},
                      VerbatimCase{"RelativeUnchanged", L"Games\\G", L"Games\\G"},
                      VerbatimCase{"DriveRelativeUnchanged", L"C:G", L"C:G"}),
    [](const auto& info) { return std::string(info.param.name); });

// [SkipFile] names the file exactly: a neighbour whose name only adds a
// trailing space (the same file to Win32 path handling) goes, the listed one
// stays.
TEST(RemoveTreeTest, SkippedFileStaysBesideANameWithATrailingSpace) {
    ScratchDir install(L"SkipSpace");
    ASSERT_TRUE(MakeFile(install / L"keep.txt"));
    // Needs the verbatim form, since an ordinary path would drop the blank and open the first file
    // again, leaving one file instead of two.
    ASSERT_TRUE(MakeFile(Verbatim(install / L"keep.txt ")));
    Walk walk;
    // The entry must match by the exact listed name. If trailing blanks were trimmed before
    // comparing, both files would stay; if the deletion went by an ordinary path, removing the
    // neighbour would take the listed file.
    RunWalk(install.Path(), walk, {}, SkipEntries(install, {L"keep.txt"}));
    EXPECT_EQ(walk.total, 2);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_TRUE(FileExists(Verbatim(install / L"keep.txt")));
    EXPECT_FALSE(FileExists(Verbatim(install / L"keep.txt ")));
}

// ---- what the walk meets from the Unix side ---------------------------------
// Wine shows Unix names and links as they are; these tests run where there is
// a Unix side and are skipped elsewhere.

bool HasUnixSide(const std::wstring& directory) { return testing_support::RunUnixScript("true", directory) == 0; }

// Converts to UTF-8 for the shell and quotes the result, so that backslashes and blanks in a name
// reach the command as plain characters.
std::string Quoted(const std::wstring& text) { return testing_support::ShellQuoted(base::ToUtf8(text)); }

// Turns each backslash into a slash, so it suits paths whose backslashes are separators. A Unix
// name that contains real backslashes, like the climbing one below, has to be written with slashes
// around it by hand instead.
std::wstring UnixPath(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// The names in a folder as a listing shows them.
std::vector<std::wstring> ListedNames(const std::wstring& folder) { return testing_support::NamesIn(folder, L"*"); }

TEST(RemoveTreeTest, UnixNameThatClimbsOutOfItsFolderIsLeftAndReportedAndNothingOutsideIsTouched) {
    ScratchDir root(L"Climb");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make such a name";
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Sub"));
    ASSERT_TRUE(MakeFile(install + L"\\Sub\\plain.dat"));
    ASSERT_TRUE(MakeFile(root / L"victim.txt"));  // where Sub\..\..\victim.txt would lead
    const std::wstring climbing = L"..\\..\\victim.txt";
    // To the shell a backslash inside quotes is an ordinary character, so this creates one file in
    // Sub whose name merely looks like a path. The same text taken as a Win32 path would lead to
    // victim.txt in the scratch root.
    ASSERT_EQ(testing_support::RunUnixScript("echo x > " + Quoted(L"Game/Sub/" + climbing), root.Path()), 0);
    ASSERT_EQ(ListedNames(install + L"\\Sub").size(), 2u);
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 2);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    // The report shows what follows the last backslash, hence `victim.txt`, although the file of
    // that name outside was not involved. The reason is ERROR_INVALID_NAME because the name is
    // refused before any open.
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"victim.txt," + testing_support::MessageOf(ERROR_INVALID_NAME)}));
    EXPECT_TRUE(FileExists(root / L"victim.txt"));
    EXPECT_EQ(ListedNames(install + L"\\Sub"), (std::vector<std::wstring>{climbing}));
    // Deletes the file by the route it was made, because a Win32 path with this name would mean
    // the victim instead.
    testing_support::RunUnixScript("rm -f " + Quoted(L"Game/Sub/" + climbing), root.Path());
}

std::wstring NumberedName(int i) {
    wchar_t name[16];
    // Padding to five digits gives names of equal length whose alphabetical order is their
    // numerical order: 7 becomes `f00007.dat`. The buffer of 16 holds even a ten-digit number with
    // its terminator.
    swprintf(name, 16, L"f%05d.dat", i);
    return name;
}

bool MakeNumberedFiles(const std::wstring& folder, int count) {
    if (!MakeDirectories(folder)) return false;
    for (int i = 0; i < count; ++i) {
        if (!MakeFile(folder + L"\\" + NumberedName(i))) return false;
    }
    return true;
}

int CountNumberedFiles(const std::wstring& folder, int count) {
    // Looks for the known names one by one, so other files in the folder do not count. When the
    // folder's name has become a link, the names are looked up behind it.
    int present = 0;
    for (int i = 0; i < count; ++i) present += FileExists(folder + L"\\" + NumberedName(i)) ? 1 : 0;
    return present;
}

constexpr int kSwapFiles = 2000;
// Has to lie well below kSwapFiles, so that most files are still ahead when the swap happens, and
// below the 150 files of walkedFirst, so that in that case the swap comes before the walk gets to
// the other folder.
constexpr size_t kSwapAt = 100;

struct SwapCase {
    const char* name;
    std::wstring swapped;      // below the scratch root: the folder moved aside and replaced by a link
    std::wstring walkedFirst;  // a folder of 150 files the walk reaches before `swapped`, or ""
};

class RemoveTreeSwapTest : public ::testing::TestWithParam<SwapCase> {};

// Someone moves a folder of the game aside and puts a Unix symbolic link to a
// folder of someone else's files with the same names in its place, while the
// walk is inside that folder or before it enters it.
TEST_P(RemoveTreeSwapTest, SomeoneElsesFilesBehindTheLinkAreNeverLost) {
    const SwapCase& c = GetParam();
    ScratchDir root(L"Swap");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make the link";
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeNumberedFiles(root / c.swapped, kSwapFiles));
    if (!c.walkedFirst.empty()) {
        ASSERT_TRUE(MakeNumberedFiles(root / c.walkedFirst, 150));
    }
    ASSERT_TRUE(MakeNumberedFiles(root / L"Victim", kSwapFiles));

    // The number of separators is the number of steps from the link's folder up to the scratch
    // root. `Game` has none and links to `Victim`; `Game\Data` has one and links to `../Victim`. A
    // wrong count would create a dangling link and nothing would be at risk.
    const size_t depth = std::count(c.swapped.begin(), c.swapped.end(), L'\\');
    std::string target;
    for (size_t i = 0; i < depth; ++i) target += "../";
    target += "Victim";
    // The folder must be moved away first: if it were still there, ln would create the link inside
    // it instead of in its place. The `&&` keeps the link from being made when the move fails.
    const std::string swap = "mv " + Quoted(UnixPath(c.swapped)) + " Moved && ln -s " + target + " " +
                             Quoted(UnixPath(c.swapped));
    int swapResult = -1;
    int untouchedAtSwap = -1;
    TriggeringProgress progress(kSwapAt, [&] {
        // Counted before the script runs, while the name still leads to the game's own folder;
        // afterwards the same path would count the victim's files.
        untouchedAtSwap = CountNumberedFiles(root / c.swapped, kSwapFiles);
        swapResult = testing_support::RunUnixScript(swap, root.Path());
    });
    RecordingReporter reporter;
    int total = 0, counter = 0;
    RunWalk(install, progress, reporter, total, counter, {}, {});

    // Stays at -1 if the trigger was not reached, so this also proves that the swap took place.
    // Without that, the victim's files would have survived for no reason worth testing.
    ASSERT_EQ(swapResult, 0);
    const DWORD linkAttributes = ::GetFileAttributesW((root / c.swapped).c_str());
    EXPECT_NE(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // The central check: victim and game files have identical names, so a deletion that looked its
    // file up again through the folder's path would reduce this number.
    EXPECT_EQ(CountNumberedFiles(root / L"Victim", kSwapFiles), kSwapFiles);
    if (c.walkedFirst.empty()) {
        // The walk was inside: what it had reached before went from the game's folder.
        EXPECT_LE(untouchedAtSwap, kSwapFiles - static_cast<int>(kSwapAt) + 1);
        // At most 2000 - 100 + 1 = 1901 may remain, which means at least 99 had gone by the time
        // of the swap. There is no lower limit, since the walk may go on through its handle and
        // empty the moved folder, which is still the game's.
        EXPECT_LE(CountNumberedFiles(root / L"Moved", kSwapFiles), kSwapFiles - static_cast<int>(kSwapAt) + 1);
    } else {
        // Not entered yet: the walk left the link and never reached the moved folder either.
        EXPECT_EQ(untouchedAtSwap, kSwapFiles);
        EXPECT_EQ(CountNumberedFiles(root / L"Moved", kSwapFiles), kSwapFiles);
        EXPECT_EQ(CountNumberedFiles(root / c.walkedFirst, 150), 0);
    }
    // Without a trailing slash, rm removes the link and not the folder behind it.
    testing_support::RunUnixScript("rm -f " + Quoted(UnixPath(c.swapped)), root.Path());
}

// The third row relies on Aaa being walked before Data. The trigger then fires at the 100th of
// Aaa's 150 files, when Data has been listed but not yet opened, so the link in its place has to
// be noticed at opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTreeSwapTest,
    ::testing::Values(SwapCase{"InstallationFolderWhileTheWalkIsInside", L"Game", L""},
                      SwapCase{"SubfolderWhileTheWalkIsInside", L"Game\\Data", L""},
                      SwapCase{"SubfolderBeforeTheWalkEntersIt", L"Game\\Data", L"Game\\Aaa"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- links to files and hard links -----------------------------------------

// Unix symbolic links to files look like plain files to Win32 under Wine, and
// an open follows them; each is left and reported, its target stays.
TEST(RemoveTreeTest, FileLinksToFilesOutsideAreLeftAndReportedAndTheirTargetsStay) {
    ScratchDir root(L"FileLinks");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make the links";
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Docs"));
    ASSERT_TRUE(MakeDirectories(root / L"Outside\\Documents"));
    const std::vector<std::wstring> targets = {L"Outside\\win.ini", L"Outside\\notepad.exe",
                                               L"Outside\\Documents\\letter.doc", L"Outside\\other.cfg"};
    for (const std::wstring& target : targets) ASSERT_TRUE(testing_support::WriteBytes(root / target, "precious"));
    ASSERT_TRUE(MakeFile(install + L"\\game.exe"));
    // A link's target is resolved from the folder the link is in, which is why the one in Docs
    // needs an extra `../`. The last link bears the configuration's name, so it also takes the
    // path by which that file is left for the end.
    ASSERT_EQ(testing_support::RunUnixScript("ln -s ../Outside/win.ini Game/win.ini && "
                                             "ln -s ../Outside/notepad.exe Game/notepad.exe && "
                                             "ln -s ../../Outside/Documents/letter.doc Game/Docs/letter.doc && "
                                             "ln -s ../Outside/other.cfg Game/installedFileList.txt",
                                             root.Path()),
              0);
    Walk walk;
    RunWalk(install, walk);
    for (const std::wstring& target : targets) {
        // Compares the content too, since a target that was emptied would still exist.
        std::string bytes;
        EXPECT_TRUE(testing_support::ReadBytes(root / target, bytes)) << ::testing::PrintToString(target);
        EXPECT_EQ(bytes, "precious") << ::testing::PrintToString(target);
    }
    // The four links count as files beside game.exe, because they are listed as plain files. Each
    // is reached and adds to the counter although it stays.
    EXPECT_EQ(walk.total, 5);
    EXPECT_EQ(walk.counter, 5);
    EXPECT_FALSE(FileExists(install + L"\\game.exe"));
    const std::wstring left = testing_support::MessageOf(uninstall::kNotTheListedEntry);
    std::vector<std::wstring> errors = walk.reporter.FileErrors();
    // The order of a listing is not fixed, so the reports are sorted. The expected list has to be
    // in alphabetical order for the same reason.
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::wstring>{L"installedfilelist.txt," + left, L"letter.doc," + left,
                                                 L"notepad.exe," + left, L"win.ini," + left}));
    testing_support::RunUnixScript("rm -rf Game", root.Path());
}

// While the walk is inside a folder, every file it has not reached yet is
// replaced by a link of the same name to someone else's file.
TEST(RemoveTreeTest, FilesSwappedForLinksDuringTheWalkNeverTakeTheirTargets) {
    ScratchDir root(L"SwapFiles");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make the links";
    constexpr int kFiles = 2000;
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeNumberedFiles(install + L"\\Data", kFiles));
    ASSERT_TRUE(MakeNumberedFiles(root / L"Victim", kFiles));
    ASSERT_TRUE(MakeDirectories(root / L"Stage\\Data"));
    // Makes one link for each victim file, under the same name. Stage/Data lies as deep below the
    // scratch root as Game/Data, so the relative targets remain valid after the links are moved
    // there.
    ASSERT_EQ(testing_support::RunUnixScript("cd Stage/Data && ln -s ../../Victim/* .", root.Path()), 0);
    int swapResult = -1;
    TriggeringProgress progress(kSwapAt, [&] {
        // Moving replaces the files that are still there and also puts back names the walk has
        // already removed. Preparing the links beforehand keeps the change itself down to a single
        // command.
        swapResult = testing_support::RunUnixScript("mv -f Stage/Data/* Game/Data/", root.Path());
    });
    RecordingReporter reporter;
    int total = 0, counter = 0;
    RunWalk(install, progress, reporter, total, counter, {}, {});
    ASSERT_EQ(swapResult, 0);
    EXPECT_EQ(CountNumberedFiles(root / L"Victim", kFiles), kFiles);
    // Links are counted like the files they replaced, so each listed name is reached once even
    // though its content was exchanged after the count.
    EXPECT_EQ(counter, kFiles);
    // The files reached before the swap went; each link met after it was reported.
    EXPECT_GE(reporter.FileErrors().size(), static_cast<size_t>(kFiles) - kSwapAt - 1);
    testing_support::RunUnixScript("rm -rf Game", root.Path());
}

// Attributes belong to the file, not to a name: removing the game's name of
// a read-only, hidden file leaves the file behind its other name as it was.
TEST(RemoveTreeTest, HardLinkedReadOnlyHiddenFileOutsideKeepsItsAttributesAndContent) {
    ScratchDir root(L"HardLink");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    const std::wstring outside = root / L"outside.doc";
    ASSERT_TRUE(testing_support::WriteBytes(outside, "precious"));
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    // Hard links share one set of attributes, so setting them through the outside name makes the
    // game's name read-only and hidden too. If the walk clears them in order to delete its own
    // name, the change shows here as well.
    ASSERT_TRUE(::SetFileAttributesW(outside.c_str(), kKept));
    ASSERT_TRUE(::CreateHardLinkW((install + L"\\linked.doc").c_str(), outside.c_str(), nullptr));
    // Also read-only, but with no second name. It checks that the care taken for the linked file
    // does not keep ordinary read-only files from being removed.
    ASSERT_TRUE(MakeFile(install + L"\\own.dat", FILE_ATTRIBUTE_READONLY));
    Walk walk;
    RunWalk(install, walk);
    EXPECT_TRUE(walk.reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
    // The system bit is part of the mask although it was not set, so the comparison fails on an
    // attribute that was added as well as on one that was lost.
    EXPECT_EQ(::GetFileAttributesW(outside.c_str()) & (kKept | FILE_ATTRIBUTE_SYSTEM), kKept);
    std::string bytes;
    EXPECT_TRUE(testing_support::ReadBytes(outside, bytes));
    EXPECT_EQ(bytes, "precious");
    ::SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- the order, and what stays that was not meant to ------------------------

// Records at each file reached whether the installation's uninstaller and
// configuration are still there.
class PresenceProgress : public RecordingProgress {
public:
    explicit PresenceProgress(std::vector<std::wstring> watched) : watched_(std::move(watched)) {}
    void OnFileReached(int percent) override {
        RecordingProgress::OnFileReached(percent);
        bool all = true;
        // Stays true just as long as each watched file exists; the loss of one is enough to turn
        // the record false.
        for (const std::wstring& path : watched_) all = all && FileExists(path);
        allPresent.push_back(all);
    }
    // Has one entry for each file reached, in step with `percents`. The entry describes the disk
    // after that file was handled, because the progress call comes afterwards.
    std::vector<bool> allPresent;

private:
    std::vector<std::wstring> watched_;
};

TEST(RemoveTreeTest, TheInstallationsUninstallerAndConfigurationGoLast) {
    ScratchDir root(L"Last");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Bin"));
    // The installation's own pair is mixed with files that sort before and after it, and
    // Uninst.exe is capitalised to involve the comparison without case. The uninst.exe in Bin
    // shares the name but is an ordinary file, since the rule applies to the installation folder
    // itself.
    for (const wchar_t* name : {L"\\Uninst.exe", L"\\installedFileList.txt", L"\\a.dat", L"\\z.dat",
                                L"\\Bin\\uninst.exe", L"\\Bin\\b.dat"}) {
        ASSERT_TRUE(MakeFile(install + name));
    }
    PresenceProgress progress({install + L"\\Uninst.exe", install + L"\\installedFileList.txt"});
    RecordingReporter reporter;
    int total = 0, counter = 0;
    RunWalk(install, progress, reporter, total, counter, {}, {});
    // Both are there after each of the four other files (Bin's uninst.exe is
    // no installation's own) went.
    EXPECT_EQ(progress.allPresent, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_TRUE(reporter.FileErrors().empty());
    EXPECT_FALSE(FileExists(install));
}

// A folder the walk cannot open is reported once, with the system's reason;
// the folders above it, which stay because of it, are not.
TEST(RemoveTreeTest, FolderThatCannotBeOpenedIsReportedOnceAndItsParentsStaySilently) {
    ScratchDir root(L"HeldFolder");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Data\\Held"));
    ASSERT_TRUE(MakeFile(install + L"\\Data\\Held\\inside.dat"));
    ASSERT_TRUE(MakeFile(install + L"\\Data\\free.dat"));
    Walk walk;
    {
        // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. The share mode of 0
        // then makes the walk's own open of this folder fail with a sharing violation.
        base::unique_hfile holder(::CreateFileW((install + L"\\Data\\Held").c_str(), GENERIC_READ, 0, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(holder);
        RunWalk(install, walk);
    }
    // A single entry is expected: inside.dat is not mentioned because the walk never got into its
    // folder, and Data and Game are not mentioned because the one report already explains why they
    // stay.
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"held," + testing_support::MessageOf(ERROR_SHARING_VIOLATION)}));
    EXPECT_FALSE(FileExists(install + L"\\Data\\free.dat"));
    EXPECT_TRUE(FileExists(install + L"\\Data\\Held\\inside.dat"));
}

// A folder that cannot go although everything in it went (here: the
// process's working folder) is reported.
TEST(RemoveTreeTest, EmptiedFolderThatCannotBeRemovedIsReported) {
    ScratchDir root(L"WorkingFolder");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Current"));
    ASSERT_TRUE(MakeFile(install + L"\\Current\\a.dat"));
    std::vector<wchar_t> previous(MAX_PATH * 4);
    ASSERT_NE(::GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()), 0u);
    // A process keeps its working folder open, which can prevent its removal while the files in it
    // can still be deleted. The previous folder is restored after the walk, so that later tests
    // and the clean-up do not depend on this one.
    ASSERT_TRUE(::SetCurrentDirectoryW((install + L"\\Current").c_str()));
    Walk walk;
    RunWalk(install, walk);
    ::SetCurrentDirectoryW(previous.data());
    EXPECT_FALSE(FileExists(install + L"\\Current\\a.dat"));
    // Whether the folder can go depends on the system, so both outcomes are accepted. What is
    // required is that the report matches: one entry if the folder stayed, none if it went.
    const bool stayed = FileExists(install + L"\\Current");
    EXPECT_EQ(walk.reporter.FileErrors().size(), stayed ? 1u : 0u);
    if (stayed && !walk.reporter.FileErrors().empty()) {
        EXPECT_EQ(walk.reporter.FileErrors()[0].substr(0, 8), L"current,");
    }
}

// A chain of folders deeper than the system reaches: the walk keeps its
// stack on the heap, removes what it reaches and reports what it cannot.
// (Under Wine every open below a long path costs time in proportion to its
// depth until the Unix path limit, so the ten thousand levels start below a
// few folders of long names that pass that limit at once.)
struct DeepTreeCase {
    const char* name;
    std::string leadPart;  // the first few levels' name
    int leadLevels;
    std::string part;      // the name of every level below them
    int chunks;            // chains of folders, each with a file at its bottom
    int levelsPerChunk;
};

class RemoveTreeDeepTest : public ::testing::TestWithParam<DeepTreeCase> {};

std::string Chain(const std::string& part, int levels) {
    std::string chain;
    // Each level ends in a slash, so chains can be joined by simply writing one after the other:
    // `a` with 3 levels gives `a/a/a/`, and 0 levels give an empty string.
    for (int level = 0; level < levels; ++level) chain += part + "/";
    return chain;
}

TEST_P(RemoveTreeDeepTest, IsRemovedOrReported) {
    const DeepTreeCase& c = GetParam();
    ScratchDir root(L"Deep");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make the tree";
    // Made natively: chains short enough for the shell's own paths, each put
    // at the bottom of the one before, from the last one up.
    std::string script = "p=" + Chain(c.part, c.levelsPerChunk - 1) + " && q=" + Chain(c.leadPart, c.leadLevels) +
                         " && mkdir -p Game/$q";
    // Each chunk k starts with a folder `c<k>` followed by $p. That folder counts as a level
    // itself, which is why $p has one level less than levelsPerChunk.
    for (int k = 0; k < c.chunks; ++k) {
        const std::string bottom = "c" + std::to_string(k) + "/$p";
        script += " && mkdir -p " + bottom + " && : > " + bottom + "f.dat";
    }
    // Puts the last chunk into the one before it, then that one into its predecessor, and so on.
    // Both paths of each move thus stay within one chunk's length. Starting from c0 instead would
    // need a target path that grows with every chunk.
    for (int k = c.chunks - 1; k > 0; --k) {
        script += " && mv c" + std::to_string(k) + " c" + std::to_string(k - 1) + "/$p";
    }
    script += " && mv c0 Game/$q";
    ASSERT_EQ(testing_support::RunUnixScript(script, root.Path(), 120000), 0);
    Walk walk;
    RunWalk(root / L"Game", walk);
    // What the system could not reach stays, and the walk said so.
    const bool left = FileExists(root / L"Game");
    // Ties the result to the reports in both directions: a folder that stays without a report
    // fails, and so does a report about a tree that is gone. Which of the two happens is left to
    // the system.
    EXPECT_EQ(left, !walk.reporter.FileErrors().empty());
    // Each chunk has one f.dat at its bottom, so the counter equals the number of chunks only if
    // the walk got down the whole chain.
    EXPECT_EQ(walk.counter, c.chunks);
    for (const std::wstring& error : walk.reporter.FileErrors()) {
        EXPECT_NE(error.find(L','), std::wstring::npos) << ::testing::PrintToString(error);
    }
    // Printed because either outcome passes; the output is the one place that shows which of them
    // occurred.
    std::cout << c.name << ": " << walk.counter << " of " << c.chunks << " files reached, "
              << walk.reporter.FileErrors().size() << " reports, folder " << (left ? "left" : "gone") << "\n";
    testing_support::RunUnixScript("rm -rf Game", root.Path(), 120000);
}

// The first row has 10 * 1000 levels below 15 folders of 250 characters, whose names and
// separators alone take 3765 characters. The second has 20 * 100 levels and no lead folders, so $q
// is empty. At about 20 characters a level its path reaches some 39,700 characters, more than the
// roughly 32,767 a verbatim Windows path can have.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTreeDeepTest,
    ::testing::Values(DeepTreeCase{"TenThousandLevels", std::string(250, 'L'), 15, "a", 10, 1000},
                      DeepTreeCase{"TwoThousandLevelsOf19Characters", "", 0, "nineteen-characters", 20, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
