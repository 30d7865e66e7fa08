#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
constexpr DWORD kLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

struct FolderVerdictCase {
    const char* name;
    uninstall::ObjectFacts listed;
    uninstall::ObjectFacts opened;
    uninstall::FolderVerdict verdict;
};

class JudgeOpenedFolderTest : public ::testing::TestWithParam<FolderVerdictCase> {};

TEST_P(JudgeOpenedFolderTest, EntersOnlyTheFolderThatWasListed) {
    EXPECT_EQ(uninstall::JudgeOpenedFolder(GetParam().listed, GetParam().opened), GetParam().verdict);
}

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
    bool firstAttempt;
    uninstall::FailedDeletion next;
};

class JudgeFailedDeletionTest : public ::testing::TestWithParam<FailedDeletionCase> {};

TEST_P(JudgeFailedDeletionTest, RetriesOnlyAfterAccessDenied) {
    EXPECT_EQ(uninstall::JudgeFailedDeletion(GetParam().error, GetParam().firstAttempt), GetParam().next);
}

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
    EXPECT_EQ(uninstall::SystemMessage(ERROR_SHARING_VIOLATION), testing_support::MessageOf(ERROR_SHARING_VIOLATION));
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

// The walk as the worker runs it: from the installation directory opened
// without following a link, counted, then removed through that handle.
void RunWalk(const std::wstring& installDir, uninstall::IUninstallProgress& progress,
             uninstall::IUninstallReporter& reporter, int& total, int& counter, const SkipSet& skipDirs,
             const SkipSet& skipFiles) {
    base::unique_hfile folder = uninstall::OpenFolderNoFollow(installDir);
    total = uninstall::CountFiles(folder.get());
    const uninstall::RemovalSinks sinks{total, progress, reporter};
    uninstall::RemoveTree(std::move(folder), installDir, counter, skipDirs, skipFiles, sinks);
}

void RunWalk(const std::wstring& installDir, Walk& walk, const SkipSet& skipDirs = {}, const SkipSet& skipFiles = {}) {
    RunWalk(installDir, walk.progress, walk.reporter, walk.total, walk.counter, skipDirs, skipFiles);
}

// Skip-list entries as the configuration reader builds them.
std::wstring SkipEntry(const ScratchDir& dir, const std::wstring& relative) {
    std::wstring entry;
    EXPECT_TRUE(uninstall::SkipListEntry(dir.Path(), relative, entry)) << ::testing::PrintToString(relative);
    return entry;
}

// The entries the configuration reader keeps of `values`.
SkipSet SkipEntries(const ScratchDir& dir, const std::vector<std::wstring>& values) {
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
    const SkipSet skipDirs = SkipEntries(install, c.skipDirs);
    const SkipSet skipFiles = SkipEntries(install, c.skipFiles);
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
              (std::vector<std::wstring>{L"locked.dat," + testing_support::MessageOf(ERROR_SHARING_VIOLATION)}));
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
    EXPECT_EQ(::GetFileAttributesW(held.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// Progress that runs `action` once, when the `trigger`-th file is reached:
// the walk is then at that file, on its own thread of work.
class TriggeringProgress : public RecordingProgress {
public:
    TriggeringProgress(size_t trigger, std::function<void()> action) : trigger_(trigger), action_(std::move(action)) {}
    void OnFileReached(int percent) override {
        RecordingProgress::OnFileReached(percent);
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
    testing_support::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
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
    testing_support::ScopedDirectoryLink link(install + L"\\Shared", L"..\\Outside");
    ASSERT_TRUE(link.IsLink());
    Walk walk;
    RunWalk(install, walk, {base::LowerAsciiLetters(install + L"\\Shared")});
    EXPECT_TRUE(link.IsLink());
    EXPECT_TRUE(FileExists(root / L"Outside\\keep.txt"));
}

// More entries than one read of the listing returns, deleted while listed.
TEST(RemoveTreeTest, ThousandsOfFilesInOneFolderAreAllReachedAndRemoved) {
    ScratchDir root(L"Many");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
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
    ASSERT_TRUE(MakeDirectories(Verbatim(folder)));
    const std::wstring file = folder + L"\\" + GetParam().file;
    ASSERT_TRUE(MakeFile(Verbatim(file)));
    ASSERT_TRUE(MakeFile(install + L"\\plain.dat"));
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

// [SkipFile] names the file exactly: a neighbour whose name only adds a
// trailing space (the same file to Win32 path handling) goes, the listed one
// stays.
TEST(RemoveTreeTest, SkippedFileStaysBesideANameWithATrailingSpace) {
    ScratchDir install(L"SkipSpace");
    ASSERT_TRUE(MakeFile(install / L"keep.txt"));
    ASSERT_TRUE(MakeFile(Verbatim(install / L"keep.txt ")));
    Walk walk;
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

std::string Quoted(const std::wstring& text) { return testing_support::ShellQuoted(base::ToUtf8(text)); }

std::wstring UnixPath(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

// The names in a folder as a listing shows them.
std::vector<std::wstring> ListedNames(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    base::unique_hfind find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(find.get(), &data));
    return names;
}

TEST(RemoveTreeTest, UnixNameThatClimbsOutOfItsFolderIsLeftAndReportedAndNothingOutsideIsTouched) {
    ScratchDir root(L"Climb");
    if (!HasUnixSide(root.Path())) GTEST_SKIP() << "no Unix side to make such a name";
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Sub"));
    ASSERT_TRUE(MakeFile(install + L"\\Sub\\plain.dat"));
    ASSERT_TRUE(MakeFile(root / L"victim.txt"));  // where Sub\..\..\victim.txt would lead
    const std::wstring climbing = L"..\\..\\victim.txt";
    ASSERT_EQ(testing_support::RunUnixScript("echo x > " + Quoted(L"Game/Sub/" + climbing), root.Path()), 0);
    ASSERT_EQ(ListedNames(install + L"\\Sub").size(), 2u);
    Walk walk;
    RunWalk(install, walk);
    EXPECT_EQ(walk.total, 2);
    EXPECT_EQ(walk.progress.percents, (std::vector<int>{0, 50}));
    EXPECT_EQ(walk.reporter.FileErrors(),
              (std::vector<std::wstring>{L"victim.txt," + testing_support::MessageOf(ERROR_INVALID_NAME)}));
    EXPECT_TRUE(FileExists(root / L"victim.txt"));
    EXPECT_EQ(ListedNames(install + L"\\Sub"), (std::vector<std::wstring>{climbing}));
    testing_support::RunUnixScript("rm -f " + Quoted(L"Game/Sub/" + climbing), root.Path());
}

std::wstring NumberedName(int i) {
    wchar_t name[16];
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
    int present = 0;
    for (int i = 0; i < count; ++i) present += FileExists(folder + L"\\" + NumberedName(i)) ? 1 : 0;
    return present;
}

constexpr int kSwapFiles = 2000;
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

    const size_t depth = std::count(c.swapped.begin(), c.swapped.end(), L'\\');
    std::string target;
    for (size_t i = 0; i < depth; ++i) target += "../";
    target += "Victim";
    const std::string swap = "mv " + Quoted(UnixPath(c.swapped)) + " Moved && ln -s " + target + " " +
                             Quoted(UnixPath(c.swapped));
    int swapResult = -1;
    int untouchedAtSwap = -1;
    TriggeringProgress progress(kSwapAt, [&] {
        untouchedAtSwap = CountNumberedFiles(root / c.swapped, kSwapFiles);
        swapResult = testing_support::RunUnixScript(swap, root.Path());
    });
    RecordingReporter reporter;
    int total = 0, counter = 0;
    RunWalk(install, progress, reporter, total, counter, {}, {});

    ASSERT_EQ(swapResult, 0);
    const DWORD linkAttributes = ::GetFileAttributesW((root / c.swapped).c_str());
    EXPECT_NE(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(CountNumberedFiles(root / L"Victim", kSwapFiles), kSwapFiles);
    if (c.walkedFirst.empty()) {
        // The walk was inside: what it had reached before went from the game's folder.
        EXPECT_LE(untouchedAtSwap, kSwapFiles - static_cast<int>(kSwapAt) + 1);
        EXPECT_LE(CountNumberedFiles(root / L"Moved", kSwapFiles), kSwapFiles - static_cast<int>(kSwapAt) + 1);
    } else {
        // Not entered yet: the walk left the link and never reached the moved folder either.
        EXPECT_EQ(untouchedAtSwap, kSwapFiles);
        EXPECT_EQ(CountNumberedFiles(root / L"Moved", kSwapFiles), kSwapFiles);
        EXPECT_EQ(CountNumberedFiles(root / c.walkedFirst, 150), 0);
    }
    testing_support::RunUnixScript("rm -f " + Quoted(UnixPath(c.swapped)), root.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTreeSwapTest,
    ::testing::Values(SwapCase{"InstallationFolderWhileTheWalkIsInside", L"Game", L""},
                      SwapCase{"SubfolderWhileTheWalkIsInside", L"Game\\Data", L""},
                      SwapCase{"SubfolderBeforeTheWalkEntersIt", L"Game\\Data", L"Game\\Aaa"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
