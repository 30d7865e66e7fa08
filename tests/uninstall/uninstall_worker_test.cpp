/*
 * Runs the uninstall against real scratch folders, registry keys and shortcuts, and checks both
 * what is left and what was said on the way. A test first lays down an installation with its
 * configuration, then builds a CUninstallContext, which reads that configuration and notes the
 * folder's identity, and last hands the context with recorders for progress and reports to
 * RunUninstall, or to StartUninstallWorker for the threaded path. Steps between the context and
 * the run stand for changes after start-up. Percentages in the expectations follow from the number
 * of files laid down, so adding a file to a fixture changes them.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"
#include "uninstall/file_removal.h"
#include "uninstall/uninstall_context.h"
#include "uninstall/uninstall_worker.h"

namespace {

using testing_support::CommonFolder;
using testing_support::CreateKey;
using testing_support::HasValue;
using testing_support::KeyExists;
using testing_support::MakeFile;
using testing_support::FileExists;
using testing_support::MakeDirectories;
using testing_support::ScratchDir;

// Everything the worker says, progress and reports together, in call order.
class SequenceRecorder : public uninstall::IUninstallProgress, public uninstall::IUninstallReporter {
public:
    void OnFileReached(int percent) override { Add(std::to_wstring(percent) + L"%"); }
    // An outcome other than Finished is logged as "nothing removed", so a refused run leaves a
    // visible entry rather than an empty log.
    void OnUninstallDone(uninstall::UninstallOutcome outcome) override {
        Add(outcome == uninstall::UninstallOutcome::Finished ? L"step 4" : L"nothing removed");
    }
    // The blank after the number is part of the prefix by which a test later picks the file
    // reports out of the log.
    void ReportFileNotDeleted(const std::wstring& errorText) override { Add(L"12990201 " + errorText); }
    void ReportUninstallFinished() override { Add(L"12060000"); }
    // Returns a copy made under the lock, so the caller may erase entries from it without touching
    // the recorder.
    std::vector<std::wstring> Log() const {
        std::lock_guard<std::mutex> held(lock_);
        return log_;
    }

private:
    // Progress and reports both append here, which is what keeps their order relative to each
    // other.
    void Add(const std::wstring& entry) {
        std::lock_guard<std::mutex> held(lock_);
        log_.push_back(entry);
    }
    mutable std::mutex lock_;
    std::vector<std::wstring> log_;
};

// What the walk says of a link to a folder that it cannot remove.
std::wstring LinkLeftMessage() { return testing_support::MessageOf(uninstall::kNotTheListedEntry); }

// The text does not matter: the checks ask only whether a value exists.
void SetValue(HKEY key, const wchar_t* name) { testing_support::SetText(key, name, L"x"); }

// A whole installation as an installer leaves it: files of every kind, the
// configuration, registry keys under both roots, shortcuts, and a link to a
// folder outside.
class Installation {
public:
    // The keys and shortcuts lie in machine-wide places outside root_, so their names come from
    // UniqueName to keep the uninstall away from entries of real programs.
    Installation()
        : root_(L"Install"),
          install_(root_ / L"My Game"),
          enName_(testing_support::UniqueName(L"EngineWorker")),
          chsName_(testing_support::UniqueName(L"测试游戏")),
          play_(testing_support::UniqueName(L"Play") + L".lnk") {
        MakeDirectories(install_ + L"\\Bin");
        MakeDirectories(install_ + L"\\Data\\Sub");
        MakeDirectories(install_ + L"\\Save");
        MakeDirectories(root_ / L"Outside");
        MakeFile(root_ / L"Outside\\keep.txt");
        // Seven files here, the two with attributes and the configuration make ten. The expected
        // percentages count on that total, so a file added or taken away shifts each of them.
        for (const wchar_t* name : {L"\\Bin\\Launcher.EXE", L"\\Bin\\game.exe", L"\\Data\\a.pak", L"\\Data\\Sub\\b.pak",
                                    L"\\Data\\Locked.dat", L"\\Save\\slot1.sav", L"\\Save\\slot2.sav"}) {
            MakeFile(install_ + name);
        }
        // Windows refuses to delete a read-only file until the attribute is cleared, so this file
        // goes only if the uninstall deals with that.
        MakeFile(install_ + L"\\ReadMe.txt", FILE_ATTRIBUTE_READONLY);
        MakeFile(install_ + L"\\Hidden.dat", FILE_ATTRIBUTE_HIDDEN);
        // Lists are numbered from 0 with their length in totalnum. They keep the whole Save folder
        // and the one file Bin\Launcher.EXE, and name play_ as a shortcut to remove besides those
        // called after chsName_.
        testing_support::WriteUtf16File(
            install_ + L"\\installedFileList.txt",
            L"[game]\r\nchsName=" + chsName_ + L"\r\nenName=" + enName_ +
                L"\r\nGameid=1001\r\nGversion=1.0\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/\r\n"
                L"[SkipDir]\r\ntotalnum=1\r\n0=Save\r\n[SkipFile]\r\ntotalnum=1\r\n0=Bin\\Launcher.EXE\r\n"
                L"[shortcut]\r\ntotalnum=1\r\n0=" + play_ + L"\r\n");
        // The relative target is resolved from the folder holding the link, so ..\Outside is
        // root_\Outside, which already exists at this point.
        link_ = std::make_unique<testing_support::ScopedDirectoryLink>(install_ + L"\\Shared", L"..\\Outside");

        base::unique_hkey list = CreateKey(kListKey + enName_);
        SetValue(list.get(), L"DisplayName");
        SetValue(list.get(), L"UninstallString");
        base::unique_hkey maker = CreateKey(kMakerKey + enName_);
        SetValue(maker.get(), L"InstallPath");
        // A key that has a subkey cannot be deleted by a plain key deletion. This subkey is why
        // the maker's key is expected to stay while its own value goes.
        base::unique_hkey sub = CreateKey(kMakerKey + enName_ + L"\\Sub");
        SetValue(sub.get(), L"Kept");

        desktop_ = CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
        programs_ = CommonFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quorvane\\" + chsName_;
        MakeDirectories(programs_);
        // Two shortcuts on the desktop and three in the programs folder. That folder can go only
        // once all three in it are gone.
        for (const std::wstring& path : {desktop_ + L"\\" + chsName_ + L".lnk", desktop_ + L"\\" + play_,
                                         programs_ + L"\\" + chsName_ + L".lnk",
                                         programs_ + L"\\卸载" + chsName_ + L".lnk", programs_ + L"\\" + play_}) {
            MakeFile(path);
        }
    }

    // These lie outside root_ and do not go with it. The maker's key is still there even after a
    // successful uninstall, because of its subkey.
    ~Installation() {
        testing_support::DeleteKeyTree(HKEY_LOCAL_MACHINE, kMakerKey + enName_);
        testing_support::DeleteKeyTree(HKEY_LOCAL_MACHINE, kListKey + enName_);
        testing_support::RemoveTree(programs_);
    }

    const std::wstring& Dir() const { return install_; }
    std::wstring Outside(const wchar_t* name) const { return root_ / name; }
    // Asks the link anew at each call, so the answer may differ before and after the uninstall;
    // the tests choose their expected reports by it.
    bool LinkStands() const { return link_->IsLink(); }

    // What must be gone and what must stay after the uninstall.
    void ExpectUninstalled() const {
        // The entry in the list of programs goes whole, unlike the maker's key below, which loses
        // only its own values.
        EXPECT_FALSE(KeyExists(kListKey + enName_));
        EXPECT_TRUE(KeyExists(kMakerKey + enName_));  // kept for its subkey
        EXPECT_FALSE(HasValue(kMakerKey + enName_, L"InstallPath"));
        EXPECT_TRUE(HasValue(kMakerKey + enName_ + L"\\Sub", L"Kept"));
        EXPECT_FALSE(FileExists(desktop_ + L"\\" + chsName_ + L".lnk"));
        EXPECT_FALSE(FileExists(desktop_ + L"\\" + play_));
        // FileExists is asked about folders too, here and for Data\Sub below.
        EXPECT_FALSE(FileExists(programs_));

        // Kept by [SkipFile]; the two saves below are kept by [SkipDir].
        EXPECT_TRUE(FileExists(install_ + L"\\Bin\\Launcher.EXE"));
        EXPECT_TRUE(FileExists(install_ + L"\\Save\\slot1.sav"));
        EXPECT_TRUE(FileExists(install_ + L"\\Save\\slot2.sav"));
        // Holds only if the caller kept Locked.dat open without sharing during the whole run;
        // otherwise the file is deleted like its neighbours.
        EXPECT_TRUE(FileExists(install_ + L"\\Data\\Locked.dat"));
        // Data\Sub goes because it was emptied, while Data has to stay around the locked file.
        for (const wchar_t* gone : {L"\\Bin\\game.exe", L"\\Data\\a.pak", L"\\Data\\Sub", L"\\ReadMe.txt",
                                    L"\\Hidden.dat", L"\\installedFileList.txt"}) {
            EXPECT_FALSE(FileExists(install_ + gone)) << ::testing::PrintToString(std::wstring(gone));
        }
        // Shared leads to this folder. A walk that went through the link instead of treating it as
        // an entry of its own would have deleted this file.
        EXPECT_TRUE(FileExists(root_ / L"Outside\\keep.txt"));
    }

    // Both prefixes end in a backslash, so a key name is appended directly. They are public
    // because GameTraces builds its keys from them as well.
    static inline const std::wstring kListKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    static inline const std::wstring kMakerKey = L"SoftWare\\Quorvane\\";

private:
    // Members are built in this order and destroyed in reverse: install_ needs root_ first, and
    // link_, declared last, is gone before root_ clears the scratch folder.
    ScratchDir root_;
    std::wstring install_;
    std::wstring enName_;
    std::wstring chsName_;
    std::wstring play_;
    std::wstring desktop_;
    std::wstring programs_;
    std::unique_ptr<testing_support::ScopedDirectoryLink> link_;
};

// installedFileList.txt with a [game] that names no key or shortcut, and
// the given further sections.
bool WriteMinimalConfig(const std::wstring& install, const std::wstring& moreSections) {
    // Both names are unique because the uninstall looks up keys and shortcuts by them; a fixed
    // name could match something real on the machine.
    return testing_support::WriteUtf16File(
        install + L"\\installedFileList.txt",
        L"[game]\r\nchsName=" + testing_support::UniqueName(L"G") + L"\r\nenName=" + testing_support::UniqueName(L"None") +
            L"\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/\r\n" + moreSections);
}

// Share mode 0 makes later attempts to open the file, for deletion too, fail with
// ERROR_SHARING_VIOLATION as long as the returned handle lives. The caller must therefore keep the
// result.
base::unique_hfile HoldWithoutSharing(const std::wstring& path) {
    return base::unique_hfile(
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(RunUninstallTest, RemovesKeysShortcutsAndFilesThenReportsCompletionAndSwitches) {
    Installation installation;
    ASSERT_TRUE(installation.LinkStands());
    CUninstallContext context(installation.Dir());
    // An empty path would mean that the configuration was not read, and the run would then prove
    // nothing.
    ASSERT_FALSE(context.ServerListPath().empty());
    SequenceRecorder recorder;
    {
        // The inner block limits the lock to the run; it is released before the results are
        // checked.
        base::unique_hfile held = HoldWithoutSharing(installation.Dir() + L"\\Data\\Locked.dat");
        ASSERT_TRUE(held);
        uninstall::RunUninstall({&context, &recorder, &recorder});
    }
    // Ten files, two of them in the skipped Save folder and never reached.
    std::vector<std::wstring> log = recorder.Log();
    std::vector<std::wstring> reports;
    // When a file error is reported depends on the order in which the folders are listed, so such
    // entries are moved to a list of their own. What remains has one fixed order and can be
    // compared exactly. The rfind at position 0 tests for the prefix.
    for (auto entry = log.begin(); entry != log.end();) {
        if (entry->rfind(L"12990201 ", 0) == 0) {
            reports.push_back(*entry);
            entry = log.erase(entry);
        } else {
            ++entry;
        }
    }
    // Each file reached shows the share of files before it: the first of ten gives 0%, the eighth
    // 70%. The locked file and the skipped Launcher.EXE count as reached, but the link does not.
    // With two files never reached, the row ends at 70%, and completion is reported before the
    // last step.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"0%", L"10%", L"20%", L"30%", L"40%", L"50%", L"60%", L"70%",
                                              L"12060000", L"step 4"}));
    // The report gives the name in lower case, although the file was made as Locked.dat.
    std::vector<std::wstring> expectedReports = {L"12990201 locked.dat," +
                                                 testing_support::MessageOf(ERROR_SHARING_VIOLATION)};
    // A link to a folder that the system cannot remove (Wine cannot) is left, and said so.
    if (installation.LinkStands()) expectedReports.push_back(L"12990201 shared," + LinkLeftMessage());
    std::sort(reports.begin(), reports.end());
    std::sort(expectedReports.begin(), expectedReports.end());
    EXPECT_EQ(reports, expectedReports);
    installation.ExpectUninstalled();
    // Either the link stands and was reported, or nothing is left under its name.
    EXPECT_TRUE(installation.LinkStands() || !FileExists(installation.Dir() + L"\\Shared"));
}

TEST(StartUninstallWorkerTest, WorkerThreadDrivesTheWindowThroughTheHandoverToStepFour) {
    Installation installation;
    CUninstallContext context(installation.Dir());
    testing_support::HandoverWindow window;
    ASSERT_TRUE(window.Made()) << "the hand-over window could not be made, error " << window.CreateError();
    testing_support::RecordingReporter reporter;
    base::unique_hfile held = HoldWithoutSharing(installation.Dir() + L"\\Data\\Locked.dat");
    ASSERT_TRUE(held);
    // The worker gets pointers to locals of this test, so the test has to see it finish before
    // they go out of scope.
    ASSERT_TRUE(uninstall::StartUninstallWorker({&context, &window.Handover(), &reporter}));
    window.PumpUntilFinished();
    // The window's end and the report of completion arrive by different ways, so each is waited
    // for before the counts are read.
    ASSERT_EQ(::WaitForSingleObject(reporter.FinishedEvent(), 60000), WAIT_OBJECT_0);
    held.reset();

    // The same eight steps as in the direct run, which shows that the hand-over to the window
    // neither drops nor reorders an update.
    EXPECT_EQ(window.page.values, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(window.page.texts.back(), L"70%");
    EXPECT_EQ(window.page.finishedCalls, 1);
    // No update may reach the page once it was told of the end, or it would overwrite the final
    // step.
    EXPECT_FALSE(window.page.valueAfterFinish);
    EXPECT_EQ(reporter.FinishedCalls(), 1);
    std::vector<std::wstring> expectedReports = {L"locked.dat," +
                                                 testing_support::MessageOf(ERROR_SHARING_VIOLATION)};
    if (installation.LinkStands()) expectedReports.push_back(L"shared," + LinkLeftMessage());
    std::vector<std::wstring> reports = reporter.FileErrors();
    std::sort(reports.begin(), reports.end());
    std::sort(expectedReports.begin(), expectedReports.end());
    EXPECT_EQ(reports, expectedReports);
    installation.ExpectUninstalled();
}

TEST(RunUninstallTest, InstallationOfOnlyTheKeptConfigurationShowsOneUpdateThenCompletionAndStepFour) {
    ScratchDir root(L"EmptyInstall");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    // Only the configuration, kept by [SkipFile]; its enName names no key.
    ASSERT_TRUE(WriteMinimalConfig(install, L"[SkipFile]\r\ntotalnum=1\r\n0=installedFileList.txt\r\n"));
    CUninstallContext context(install);
    SequenceRecorder recorder;
    uninstall::RunUninstall({&context, &recorder, &recorder});
    // The kept file still counts as reached: it is the first of one, which gives 0%.
    EXPECT_EQ(recorder.Log(), (std::vector<std::wstring>{L"0%", L"12060000", L"step 4"}));
    EXPECT_TRUE(FileExists(install + L"\\installedFileList.txt"));
}

TEST(RunUninstallTest, EmptyInstallationGivesNoUpdateButCompletionAndStepFour) {
    ScratchDir root(L"EmptyInstall");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(WriteMinimalConfig(install, L""));
    CUninstallContext context(install);
    ASSERT_TRUE(::DeleteFileW((install + L"\\installedFileList.txt").c_str()));  // read once, at construction
    SequenceRecorder recorder;
    uninstall::RunUninstall({&context, &recorder, &recorder});
    // With no file there is nothing to take a percentage of, so no update comes, yet the run
    // counts as finished and the empty folder itself is removed.
    EXPECT_EQ(recorder.Log(), (std::vector<std::wstring>{L"12060000", L"step 4"}));
    EXPECT_FALSE(FileExists(install));
}

struct ReplacedInstallationCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores only.
    const char* name;
    bool byUnixLink;  // else by a real folder of the same name
};

class ReplacedInstallationTest : public ::testing::TestWithParam<ReplacedInstallationCase> {};

// After start-up the installation is moved aside and someone else's folder
// takes its name: the walk finds another folder than the one judged at
// start-up and removes nothing, neither there nor in the moved installation.
TEST_P(ReplacedInstallationTest, FolderPutInPlaceOfTheInstallationAfterStartUpIsNotTouched) {
    ScratchDir root(L"Replaced");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    ASSERT_TRUE(WriteMinimalConfig(install, L""));
    ASSERT_TRUE(MakeFile(install + L"\\game.dat"));
    ASSERT_TRUE(MakeDirectories(root / L"Other"));
    ASSERT_TRUE(MakeFile(root / L"Other\\game.dat"));
    CUninstallContext context(install);
    // Without an identity from start-up there would be nothing to compare the later folder with.
    ASSERT_TRUE(context.InstallFolderIdentity().has_value());
    ASSERT_TRUE(::MoveFileW(install.c_str(), (root / L"Moved").c_str()));
    if (GetParam().byUnixLink) {
        // The target is relative, so Game leads to Other beside it and both cases show the same
        // foreign game.dat under the installation's path.
        if (testing_support::RunUnixScript("ln -s Other Game", root.Path()) != 0) GTEST_SKIP() << "no Unix side";
    } else {
        ASSERT_TRUE(::MoveFileW((root / L"Other").c_str(), install.c_str()));
    }
    SequenceRecorder recorder;
    uninstall::RunUninstall({&context, &recorder, &recorder});
    EXPECT_EQ(recorder.Log(), (std::vector<std::wstring>{L"nothing removed"}));
    EXPECT_TRUE(FileExists(install + L"\\game.dat"));
    EXPECT_TRUE(FileExists(root / L"Moved\\game.dat"));
    EXPECT_TRUE(FileExists(root / L"Moved\\installedFileList.txt"));
    // Takes away only the link, before root clears the scratch folder.
    if (GetParam().byUnixLink) testing_support::RunUnixScript("rm -f Game", root.Path());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedInstallationTest,
                         ::testing::Values(ReplacedInstallationCase{"ByAnotherFolder", false},
                                           ReplacedInstallationCase{"ByAUnixLink", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game's configuration in `install`, its list entry, maker key and desktop
// shortcut; the keys and the shortcut are removed again on destruction.
class GameTraces {
public:
    // The folder `install` must exist already. The keys and the shortcut path are built from the
    // two names, so those must stay declared before them.
    GameTraces(const std::wstring& install, const wchar_t* stem)
        : enName_(testing_support::UniqueName(stem)),
          chsName_(testing_support::UniqueName(stem)),
          listKey_(Installation::kListKey + enName_),
          makerKey_(Installation::kMakerKey + enName_),
          shortcut_(CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + chsName_ + L".lnk") {
        // The chain stops at the first step that fails and leaves written_ false, which the tests
        // check through Written(). The key handles are temporaries and are closed at once.
        written_ = testing_support::WriteUtf16File(
                       install + L"\\installedFileList.txt",
                       L"[game]\r\nchsName=" + chsName_ + L"\r\nenName=" + enName_ +
                           L"\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/\r\n") &&
                   CreateKey(listKey_) && CreateKey(makerKey_) && MakeFile(shortcut_);
    }
    // Runs whether or not the uninstall already removed these; failures are ignored.
    ~GameTraces() {
        ::DeleteFileW(shortcut_.c_str());
        testing_support::DeleteKeyTree(HKEY_LOCAL_MACHINE, listKey_);
        testing_support::DeleteKeyTree(HKEY_LOCAL_MACHINE, makerKey_);
    }
    bool Written() const { return written_; }
    const std::wstring& ListKey() const { return listKey_; }
    const std::wstring& MakerKey() const { return makerKey_; }
    const std::wstring& Shortcut() const { return shortcut_; }

private:
    std::wstring enName_, chsName_, listKey_, makerKey_, shortcut_;
    bool written_ = false;
};

// Records at each file reached what of the installation is still there.
class OrderRecorder : public uninstall::IUninstallProgress, public uninstall::IUninstallReporter {
public:
    OrderRecorder(std::wstring listKey, std::wstring makerKey, std::wstring shortcut, std::wstring uninstaller,
                  std::wstring config)
        : listKey_(std::move(listKey)),
          makerKey_(std::move(makerKey)),
          shortcut_(std::move(shortcut)),
          uninstaller_(std::move(uninstaller)),
          config_(std::move(config)) {}
    // Writes one letter for each thing still there and a dash for each one gone. "L--UC" means
    // that the list entry, uninstaller and configuration stand, while the maker's key and shortcut
    // are gone.
    void OnFileReached(int) override {
        std::wstring state;
        state += KeyExists(listKey_) ? L"L" : L"-";
        state += KeyExists(makerKey_) ? L"M" : L"-";
        state += FileExists(shortcut_) ? L"S" : L"-";
        state += FileExists(uninstaller_) ? L"U" : L"-";
        state += FileExists(config_) ? L"C" : L"-";
        states.push_back(state);
    }
    void OnUninstallDone(uninstall::UninstallOutcome outcome) override { outcomes.push_back(outcome); }
    void ReportFileNotDeleted(const std::wstring& errorText) override { errors.push_back(errorText); }
    void ReportUninstallFinished() override { ++finished; }
    std::vector<std::wstring> states;
    std::vector<uninstall::UninstallOutcome> outcomes;
    std::vector<std::wstring> errors;
    int finished = 0;

private:
    std::wstring listKey_, makerKey_, shortcut_, uninstaller_, config_;
};

// The list entry stays until the walk is over and the installation's own
// uninstaller and configuration go last: an uninstall cut short can be run
// again from the list of programs. The maker's key and the shortcuts go
// before the walk, as before.
TEST(RunUninstallTest, ListEntryGoesAfterTheWalkAndTheUninstallerAndConfigurationGoLast) {
    ScratchDir root(L"Order");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install + L"\\Data"));
    // With the configuration these make five files, hence five recorded states. The names do not
    // favour the expected order: a.dat sorts before uninst.exe, but so does installedFileList.txt,
    // which must come after it.
    for (const wchar_t* name : {L"\\uninst.exe", L"\\a.dat", L"\\Data\\b.dat", L"\\Data\\c.dat"}) {
        ASSERT_TRUE(MakeFile(install + name));
    }
    // Must come before the context, which reads the configuration only when it is built.
    const GameTraces traces(install, L"OrderGame");
    ASSERT_TRUE(traces.Written());
    CUninstallContext context(install);
    ASSERT_TRUE(context.ConfigRead());
    OrderRecorder recorder(traces.ListKey(), traces.MakerKey(), traces.Shortcut(), install + L"\\uninst.exe",
                           install + L"\\installedFileList.txt");
    uninstall::RunUninstall({&context, &recorder, &recorder});
    // After each file went: the list entry stays to the end, the uninstaller
    // and then the configuration go last.
    EXPECT_EQ(recorder.states, (std::vector<std::wstring>{L"L--UC", L"L--UC", L"L--UC", L"L---C", L"L----"}));
    // The entry still stood when the last file was reported, so it was removed between then and
    // the end of the run.
    EXPECT_FALSE(KeyExists(traces.ListKey()));
    EXPECT_FALSE(KeyExists(traces.MakerKey()));
    EXPECT_FALSE(FileExists(install));
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(recorder.outcomes, std::vector<uninstall::UninstallOutcome>{uninstall::UninstallOutcome::Finished});
}

// An installation folder whose name ends in a blank, as installers that
// bypass the Win32 path rules make them, is reached as named. (The walk
// reaches a name ending in a dot just as well, see file_removal_test, but
// Wine's profile functions shorten such a folder's name in the path of the
// configuration whatever form it is given in: there the configuration is not
// read and nothing is removed.)
TEST(RunUninstallTest, InstallationFolderWhoseNameEndsInABlankIsRemovedWhole) {
    for (const wchar_t* name : {L"Blank ", L"Blanks   "}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
        ScratchDir root(L"Trailing");
        const std::wstring install = root / name;
        const std::wstring verbatim = L"\\\\?\\" + install;
        ASSERT_TRUE(MakeDirectories(verbatim + L"\\Data"));
        ASSERT_TRUE(MakeFile(verbatim + L"\\Data\\a.dat"));
        ASSERT_TRUE(WriteMinimalConfig(verbatim, L""));
        // The context gets the plain path and has to reach the folder as named by itself.
        CUninstallContext context(install);
        ASSERT_EQ(context.FolderVerdict(), uninstall::InstallFolderVerdict::Allowed);
        ASSERT_TRUE(context.ConfigRead());
        ASSERT_TRUE(context.InstallFolderIdentity().has_value());
        SequenceRecorder recorder;
        uninstall::RunUninstall({&context, &recorder, &recorder});
        // Two files, a.dat and the configuration: 0 of 2 and then 1 of 2.
        EXPECT_EQ(recorder.Log(), (std::vector<std::wstring>{L"0%", L"50%", L"12060000", L"step 4"}));
        // Asked with the prefix as well, since the plain path would be shortened and could miss a
        // folder left behind.
        EXPECT_FALSE(FileExists(verbatim));
    }
}

// Gone after start-up: nothing is removed, not even the registry entries and
// shortcuts, and no completion is reported.
TEST(RunUninstallTest, InstallationFolderGoneAfterStartUpRemovesNothingAtAll) {
    ScratchDir root(L"Gone");
    const std::wstring install = root / L"Game";
    ASSERT_TRUE(MakeDirectories(install));
    const GameTraces traces(install, L"GoneGame");
    ASSERT_TRUE(traces.Written());
    CUninstallContext context(install);
    ASSERT_TRUE(context.ConfigRead());
    ASSERT_TRUE(::MoveFileW(install.c_str(), (root / L"Moved").c_str()));
    SequenceRecorder recorder;
    uninstall::RunUninstall({&context, &recorder, &recorder});
    EXPECT_EQ(recorder.Log(), (std::vector<std::wstring>{L"nothing removed"}));
    // In a normal run the maker's key and the shortcut go before the walk, so finding them here
    // shows that the folder is judged before anything is removed.
    EXPECT_TRUE(KeyExists(traces.ListKey()));
    EXPECT_TRUE(KeyExists(traces.MakerKey()));
    EXPECT_TRUE(FileExists(traces.Shortcut()));
    EXPECT_TRUE(FileExists(root / L"Moved\\installedFileList.txt"));
}

// A [SkipFile] value longer than MAX_PATH, a save file deep in the game's
// folder, keeps its file.
TEST(RunUninstallTest, SkipFileValueOf300CharactersKeepsItsFile) {
    ScratchDir root(L"LongSkip");
    const std::wstring install = root / L"Game";
    std::wstring relative = L"Saves";
    while (relative.size() < 280) relative += L"\\profile-folder-" + std::to_wstring(relative.size());
    // The loop grows the path from 5 characters to 22, 40 and so on up to 283, and this name of 9
    // characters makes it 292.
    relative += L"\\slot.sav";
    // Inserts the missing 8 characters before the last backslash, so they lengthen the last
    // folder's name and leave slot.sav as it is.
    relative.insert(relative.size() - 9, std::wstring(300 - relative.size(), L'x'));
    ASSERT_EQ(relative.size(), 300u);
    // A path this long passes MAX_PATH, so plain calls could not create or find the file without
    // the prefix.
    const std::wstring saved = L"\\\\?\\" + install + L"\\" + relative;
    ASSERT_TRUE(MakeDirectories(saved.substr(0, saved.rfind(L'\\'))));
    ASSERT_TRUE(MakeFile(saved));
    ASSERT_TRUE(MakeFile(install + L"\\game.exe"));
    ASSERT_TRUE(WriteMinimalConfig(install, L"[SkipFile]\r\ntotalnum=1\r\n0=" + relative + L"\r\n"));
    CUninstallContext context(install);
    ASSERT_TRUE(context.ConfigRead());
    SequenceRecorder recorder;
    uninstall::RunUninstall({&context, &recorder, &recorder});
    // A value cut off at MAX_PATH would not match this path, and the file would be deleted.
    EXPECT_TRUE(FileExists(saved));
    // These two go, which shows that the save was kept by its entry and not because the run
    // removed nothing.
    EXPECT_FALSE(FileExists(install + L"\\game.exe"));
    EXPECT_FALSE(FileExists(install + L"\\installedFileList.txt"));
}

}  // namespace
