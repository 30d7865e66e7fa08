// The whole uninstall through the real window: what goes, what stays, the
// events the statistics server receives, the close paths and self-delete.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"
#include "tests/wizard/page_picture.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr RECT kCloseButtonArea = {725, 30, 760, 65};

std::string Utf8(const std::wstring& text) { return base::ToUtf8(text); }

// The members every uninstall event carries, and the hardware facts of
// options 7.
void ExpectUninstallEventMembers(const ReceivedEvent& event, const GameConfig& config) {
    SCOPED_TRACE(event.code + ": " + event.infoText);
    ASSERT_TRUE(event.info.isObject());
    EXPECT_EQ(event.info["DVersion"].asString(), "1.8");
    EXPECT_TRUE(event.info.isMember("Machid"));
    const std::string version = event.info["AppVersion"].asString();
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
    EXPECT_EQ(event.info["GameID"].asString(), Utf8(config.gameId));
    EXPECT_EQ(event.info["GVersion"].asString(), Utf8(config.gameVersion));
    for (const char* hardware : {"CPU", "Memory", "Memory_Total_Capacity", "Video_Card"}) {
        EXPECT_TRUE(event.info.isMember(hardware)) << hardware;
    }
}

const ReceivedEvent* Find(const std::vector<ReceivedEvent>& events, const std::string& code) {
    for (const ReceivedEvent& event : events) {
        if (event.code == code) return &event;
    }
    return nullptr;
}

std::vector<std::string> Sorted(std::vector<std::string> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Whether a command interpreter that the program started is running.
bool InterpreterStartedBy(DWORD programId) {
    const std::vector<testing_support::RunningProcess> processes = testing_support::RunningProcesses();
    return std::any_of(processes.begin(), processes.end(), [&](const testing_support::RunningProcess& process) {
        return process.parentId == programId && process.image == L"cmd.exe";
    });
}

// A game installed as the installer leaves it: files of every kind, the
// skipped folder and file, a link to a folder outside, both registry keys
// and the shortcuts.
class InstalledGame {
public:
    InstalledGame(const Workspace& workspace, GameConfig& config) : workspace_(workspace) {
        config.enName = testing_support::UniqueName(L"E2eGame");
        config.chsName = testing_support::UniqueName(L"测试游戏");
        config.skipDirs = {L"Save"};
        config.skipFiles = {L"Settings.ini"};
        config.shortcuts = {L"Manual.lnk"};
        config_ = config;
        for (const wchar_t* folder : {L"Data", L"Data\\Maps", L"Save", L"Save\\Deep"}) {
            ::CreateDirectoryW(workspace.Game(folder).c_str(), nullptr);
        }
        for (const wchar_t* file : {L"Game.exe", L"Data\\level1.pak", L"Data\\Maps\\m1.map", L"Save\\slot1.sav",
                                    L"Save\\Deep\\slot2.sav", L"Settings.ini"}) {
            testing_support::MakeFile(workspace.Game(file));
        }
        testing_support::MakeFile(workspace.Game(L"ReadOnly.dat"), FILE_ATTRIBUTE_READONLY);
        testing_support::MakeFile(workspace.Game(L"Hidden.dat"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        ::CreateDirectoryW(workspace.Outside(L"").c_str(), nullptr);
        ::CreateDirectoryW(workspace.Outside(L"Shared").c_str(), nullptr);
        testing_support::MakeFile(workspace.Outside(L"Shared\\keep.txt"));
        link_ =
            std::make_unique<testing_support::ScopedDirectoryLink>(workspace.Game(L"SharedLink"), L"..\\outside\\Shared");
        workspace.WriteConfig(config);

        CreateKeyWithValues(kUninstallList + config.enName, 4);
        CreateKeyWithValues(kMaker + config.enName, 4);
        CreateKeyWithValues(kMaker + config.enName + L"\\Sub", 1);

        desktop_ = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
        programs_ = SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quorvane\\" + config.chsName;
        testing_support::MakeDirectories(programs_);
        for (const std::wstring& name : DesktopShortcuts()) testing_support::MakeFile(desktop_ + L"\\" + name);
        for (const std::wstring& name : ProgramShortcuts()) testing_support::MakeFile(programs_ + L"\\" + name);
    }
    ~InstalledGame() {
        link_.reset();
        DeleteKeyTree(kUninstallList + config_.enName);
        DeleteKeyTree(kMaker + config_.enName);
        for (const std::wstring& name : DesktopShortcuts()) ::DeleteFileW((desktop_ + L"\\" + name).c_str());
        ::DeleteFileW(UnrelatedDesktopShortcut().c_str());
        testing_support::RemoveTree(programs_);
    }

    bool LinkIsThere() const { return link_->IsLink(); }
    std::vector<std::wstring> DesktopShortcuts() const { return {config_.chsName + L".lnk", L"Manual.lnk"}; }
    std::vector<std::wstring> ProgramShortcuts() const {
        return {config_.chsName + L".lnk", L"卸载" + config_.chsName + L".lnk", L"Manual.lnk"};
    }
    std::wstring UnrelatedDesktopShortcut() const { return desktop_ + L"\\" + config_.enName + L"Other.lnk"; }
    const std::wstring& Desktop() const { return desktop_; }
    const std::wstring& Programs() const { return programs_; }

private:
    const Workspace& workspace_;
    GameConfig config_;
    std::unique_ptr<testing_support::ScopedDirectoryLink> link_;
    std::wstring desktop_;
    std::wstring programs_;
};

class UninstallFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override { ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error()); }

    // The wizard on the game as it stands, continue clicked; nullptr when
    // no window came.
    std::unique_ptr<Wizard> StartAndContinue() {
        workspace.WriteConfig(config);
        auto wizard = std::make_unique<Wizard>(workspace);
        if (!wizard->HasWindow()) return nullptr;
        wizard->Click(kContinue);
        return wizard;
    }

    // A one-file game uninstalled up to page 4, both reports received;
    // nullptr when that did not happen.
    std::unique_ptr<Wizard> UninstallToPage4() {
        testing_support::MakeFile(workspace.Game(L"Game.exe"));
        workspace.WriteConfig(config);
        auto wizard = std::make_unique<Wizard>(workspace);
        if (!wizard->HasWindow()) return nullptr;
        wizard->Click(kContinue);
        if (!stats.WaitForCode("12060000", kEventWaitMs) || !stats.WaitForEvents(2, kEventWaitMs)) return nullptr;
        return wizard;
    }
};

TEST_F(UninstallFlowTest, AWholeUninstallRemovesTheGameReportsStartAndFinishAndDeletesTheProgram) {
    InstalledGame game(workspace, config);
    testing_support::MakeFile(game.UnrelatedDesktopShortcut());
    ASSERT_TRUE(game.LinkIsThere());

    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the program was not deleted";

    // Files: only the skipped folder and the skipped file remain. The link
    // is never entered: what it points to stays. (Windows removes the link
    // itself; Wine 8 cannot remove a Unix link to a folder through any Win32
    // call, so there it stays, still a link.)
    std::vector<std::wstring> expected = {L"save", L"save\\deep", L"save\\deep\\slot2.sav", L"save\\slot1.sav",
                                          L"settings.ini"};
    if (game.LinkIsThere()) expected.push_back(L"sharedlink");
    EXPECT_EQ(TreeEntries(workspace.GameDir()), expected);
    EXPECT_TRUE(testing_support::FileExists(workspace.Outside(L"Shared\\keep.txt")));

    // Registry: the list entry is gone; the maker's entry keeps only its subkey.
    EXPECT_FALSE(testing_support::KeyExists(kUninstallList + config.enName));
    EXPECT_TRUE(testing_support::KeyExists(kMaker + config.enName));
    EXPECT_EQ(testing_support::ValueCount(kMaker + config.enName), 0u);
    EXPECT_TRUE(testing_support::KeyExists(kMaker + config.enName + L"\\Sub"));
    EXPECT_EQ(testing_support::ValueCount(kMaker + config.enName + L"\\Sub"), 1u);
    EXPECT_TRUE(testing_support::KeyExists(L"SoftWare\\Quorvane"));

    // Shortcuts: the game's are gone with their folder; others stay.
    for (const std::wstring& name : game.DesktopShortcuts()) {
        EXPECT_FALSE(testing_support::FileExists(game.Desktop() + L"\\" + name)) << base::ToUtf8(name);
    }
    EXPECT_EQ(::GetFileAttributesW(game.Programs().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(testing_support::FileExists(game.UnrelatedDesktopShortcut()));

    // Events: the start and the finish, nothing for the read-only or hidden
    // file; the link that stayed is reported as left.
    const std::vector<ReceivedEvent> events = stats.Events();
    std::vector<std::string> codes = {"12040000", "12060000"};
    if (game.LinkIsThere()) codes.push_back("12990201");
    EXPECT_EQ(Sorted(stats.Codes()), codes);
    for (const ReceivedEvent& event : events) {
        if (event.code != "12990201") ExpectUninstallEventMembers(event, config);
    }
    const ReceivedEvent* started = Find(events, "12040000");
    ASSERT_NE(started, nullptr);
    EXPECT_FALSE(started->info.isMember("survey"));
    EXPECT_FALSE(started->info.isMember("ErrorMsg"));
    const ReceivedEvent* finished = Find(events, "12060000");
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->info["survey"].asString(), std::string(20, '0'));
    EXPECT_EQ(finished->info["surveyid"].asString(), "0");
    EXPECT_FALSE(finished->info.isMember("ErrorMsg"));
}

// One way of closing the wizard: a button of the skin, or what the system
// or another program sends to the window.
struct CloseCase {
    const char* name;
    std::function<void(const Wizard&)> close;
};

CloseCase ClickCase(const char* name, POINT button) {
    return {name, [button](const Wizard& wizard) { wizard.Click(button); }};
}

// WM_CLOSE as the task manager, taskkill without /F or a launcher send it.
CloseCase CloseMessageCase() {
    return {"CloseMessage", [](const Wizard& wizard) { ::PostMessageW(wizard.Window(), WM_CLOSE, 0, 0); }};
}

std::string CaseName(const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; }

class CancelOnPage1Test : public UninstallFlowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CancelOnPage1Test, ReportsCancelledAndLeavesEverything) {
    testing_support::MakeFile(workspace.Game(L"Game.exe"));
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    GetParam().close(wizard);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    // The close sequence waited for the report before the process ended.
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12050000"});
    const std::vector<ReceivedEvent> events = stats.Events();
    if (!events.empty()) ExpectUninstallEventMembers(events[0], config);
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Closes, CancelOnPage1Test,
                         ::testing::Values(ClickCase("CloseButton", kCloseButton),
                                           ClickCase("CancelButton", kCancelOnPage1), CloseMessageCase()),
                         CaseName);

// A close while the files are being removed, or other messages that must
// not end the walk either: sent, so that the test knows the window has
// handled it; true when it did.
struct CloseDuringWalkCase {
    const char* name;
    std::function<bool(const Wizard&)> close;
};

class CloseDuringTheWalkTest : public UninstallFlowTest, public ::testing::WithParamInterface<CloseDuringWalkCase> {};

TEST_P(CloseDuringTheWalkTest, DoesNothingAndTheWalkRemovesEveryFileAndReachesPage4) {
    // Enough files that the walk, once seen to have begun, is still going
    // when the close has been handled.
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) testing_support::MakeFile(workspace.Game(L"f" + std::to_wstring(i) + L".dat"));
    workspace.WriteConfig(config);
    const size_t entries = TreeEntries(workspace.GameDir()).size();
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    PagePicture page1;
    ASSERT_TRUE(page1.Take(wizard.Window()));
    wizard.Click(kContinue);
    // Listed only once the uninstall has begun: a test listing the folder
    // while the wizard looks for programs in the way would be one of them.
    ASSERT_EQ(wizard.WaitForPageAfter(1, kEventWaitMs), 3);
    ASSERT_TRUE(WaitUntilFewerEntries(workspace.GameDir(), entries, kEventWaitMs)) << "the walk never began";
    PagePicture page3;
    ASSERT_TRUE(page3.Take(wizard.Window()));

    ASSERT_TRUE(GetParam().close(wizard)) << "the window did not handle the close";
    ASSERT_FALSE(TreeEntries(workspace.GameDir()).empty()) << "the walk ended before the close: nothing was shown";
    // The close button is drawn dim while the walk runs.
    EXPECT_LT(page3.MeanLuma(kCloseButtonArea) + 10, page1.MeanLuma(kCloseButtonArea));
    EXPECT_EQ(wizard.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the close ended the program";

    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    EXPECT_EQ(TreeEntries(workspace.GameDir()), std::vector<std::wstring>{});
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the program was not deleted";
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

// Another program's messages during the walk, with parameters of its own
// making: the creation sent and posted again, a new scale posted and sent
// with bad pointers, the destruction and the size messages. The test
// program is that other program. True when the window outlived them all
// (the sends have been handled; the posts are ahead of the walk's hand-over
// to page 4 in the window's queue).
bool DeliverMessagesOfAnotherProgram(const Wizard& wizard) {
    constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
    const LPARAM bad = 0x1234;
    static CREATESTRUCTW creation = [] {
        CREATESTRUCTW c = {};
        c.lpCreateParams = reinterpret_cast<void*>(0x1234);  // nothing of the window's
        c.lpszName = L"another program";
        c.lpszClass = L"UIMainFrame";
        c.cx = 800;
        c.cy = 495;
        return c;
    }();
    const LPARAM created = reinterpret_cast<LPARAM>(&creation);
    // The system refuses to post some of these at all (their parameters carry
    // pointers), or to carry a send; what it delivers arrives as it is.
    const struct {
        bool post;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {
        {false, WM_NCCREATE, 0, created},
        {false, WM_CREATE, 0, created},
        {true, WM_CREATE, 0, bad},
        {true, WM_CREATE, 0, 0},
        {true, kDpiChanged, MAKEWPARAM(192, 192), bad},
        {true, kDpiChanged, MAKEWPARAM(144, 144), 0},
        {false, kDpiChanged, MAKEWPARAM(192, 192), bad},
        {true, WM_GETMINMAXINFO, 0, bad},
        {true, WM_WINDOWPOSCHANGING, 0, bad},
        {true, WM_NCCALCSIZE, TRUE, bad},
        {true, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)},
        {true, WM_DESTROY, 0, 0},
        {true, WM_NCDESTROY, 0, 0},
        {false, WM_DESTROY, 0, bad},
        {false, WM_NCDESTROY, 0, bad},
    };
    for (const auto& m : messages) {
        if (m.post) {
            ::PostMessageW(wizard.Window(), m.message, m.wParam, m.lParam);
        } else {
            wizard.SendAndWait(m.message, m.wParam, m.lParam);
        }
        if (!::IsWindow(wizard.Window())) return false;  // the program ended
    }
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    Closes, CloseDuringTheWalkTest,
    ::testing::Values(
        CloseDuringWalkCase{"CloseButton", [](const Wizard& wizard) { return wizard.ClickAndWait(kCloseButton); }},
        CloseDuringWalkCase{"CloseMessage", [](const Wizard& wizard) { return wizard.SendAndWait(WM_CLOSE, 0, 0); }},
        CloseDuringWalkCase{"SystemClose",
                            [](const Wizard& wizard) { return wizard.SendAndWait(WM_SYSCOMMAND, SC_CLOSE, 0); }},
        CloseDuringWalkCase{"MessagesOfAnotherProgram", DeliverMessagesOfAnotherProgram}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallFlowTest, SystemCloseOnPage1EndsWithoutReport) {
    testing_support::MakeFile(workspace.Game(L"Game.exe"));
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    ::PostMessageW(wizard.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    ASSERT_TRUE(stats.WaitUntilEarlierSubmissionsAreRead(kEventWaitMs));  // all it sent before it ended
    EXPECT_TRUE(stats.Codes().empty());
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
}

TEST_F(UninstallFlowTest, SystemCloseOnPage4EndsWithoutSelfDelete) {
    std::unique_ptr<Wizard> wizard = UninstallToPage4();
    ASSERT_TRUE(wizard);
    ::PostMessageW(wizard->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    // An interpreter the program had started before it ended would still be
    // running now, or would have deleted it already.
    EXPECT_FALSE(InterpreterStartedBy(wizard->ProcessId())) << "the program handed its deletion on";
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    ASSERT_TRUE(stats.WaitUntilEarlierSubmissionsAreRead(kEventWaitMs));
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
}

class CloseOnPage4Test : public UninstallFlowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseOnPage4Test, DeletesTheProgramWithoutReport) {
    std::unique_ptr<Wizard> wizard = UninstallToPage4();
    ASSERT_TRUE(wizard);
    GetParam().close(*wizard);
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    // Its interpreter runs, or has deleted it already: the case without
    // self-delete looks for the same signs.
    EXPECT_TRUE(InterpreterStartedBy(wizard->ProcessId()) || !testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000));
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseOnPage4Test,
                         ::testing::Values(ClickCase("CloseButton", kCloseButton), CloseMessageCase()), CaseName);

// Holds the test library's hook that refuses every window of the wizard's
// class in the programs started with UNINST_REFUSE_MAIN_FRAME set, for the
// lifetime of the object.
class MainWindowRefused {
public:
    MainWindowRefused() {
        const std::wstring self = testing_support::SelfPath();
        library_.reset(::LoadLibraryW((self.substr(0, self.rfind(L'\\') + 1) + L"refuse_main_window.dll").c_str()));
        if (!library_) return;
        auto hook = reinterpret_cast<HOOKPROC>(::GetProcAddress(library_.get(), "RefuseMainFrame"));
        if (hook != nullptr) hook_.reset(::SetWindowsHookExW(WH_CBT, hook, library_.get(), 0));
    }
    bool Holding() const { return static_cast<bool>(hook_); }

private:
    base::unique_hmodule library_;
    base::unique_hhook hook_;  // removed before the library that holds its procedure is freed
};

TEST_F(UninstallFlowTest, AWindowThatCannotBeCreatedEndsTheProgramWithAMessage) {
    testing_support::MakeFile(workspace.Game(L"Game.exe"));
    workspace.WriteConfig(config);
    MainWindowRefused refused;
    ASSERT_TRUE(refused.Holding());
    testing_support::StartedProcess program;
    {
        testing_support::ScopedEnvironment temp(L"TEMP", workspace.TempDir());
        testing_support::ScopedEnvironment refuse(L"UNINST_REFUSE_MAIN_FRAME", L"1");
        program = testing_support::StartProcess(workspace.Program(), workspace.GameDir(), workspace.RunDir());
    }
    ASSERT_TRUE(program.process);
    HWND box = testing_support::WaitForProcessWindow(program.id, L"#32770", 60000, L"卸载程序");
    EXPECT_NE(box, nullptr) << "no message";
    if (box != nullptr) {
        EXPECT_EQ(MessageBoxText(box), L"无法打开卸载程序的窗口，游戏没有被卸载。请重新运行卸载程序。");
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    }
    EXPECT_EQ(testing_support::WaitForExit(program, kExitWaitMs), 0u);
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(stats.Codes().empty());
}

TEST_F(UninstallFlowTest, ClosesWhileEventsAreStillBeingSentEndCleanly) {
    // A statistics server that never answers: every event thread sits in
    // its post until the post's time-out, and the program may end while some
    // still do. Closes are sent all the time: on page 3 they do nothing, the
    // first on page 4 ends the program.
    stats.SetReply(testing_support::HttpReply::NeverAnswer());
    HeldFiles held;
    for (int i = 0; i < 3; ++i) held.Hold(workspace.Game(L"held" + std::to_wstring(i) + L".dat"));
    for (int i = 0; i < 20; ++i) testing_support::MakeFile(workspace.Game(L"free" + std::to_wstring(i) + L".dat"));
    workspace.WriteConfig(config);
    ASSERT_TRUE(held.AllOpen());
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    ASSERT_TRUE(wizard.GoOnPastProgramsInTheWay(kEventWaitMs)) << "the test holding files is not in the way";
    DWORD exitCode = STILL_ACTIVE;
    testing_support::WaitUntil(
        [&] {
            ::PostMessageW(wizard.Window(), WM_CLOSE, 0, 0);
            exitCode = wizard.WaitForExit(250);
            return exitCode != STILL_ACTIVE;
        },
        300000, 0);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the program ended before page 4";
    EXPECT_FALSE(testing_support::FileExists(workspace.Game(L"free0.dat")));
}

TEST_F(UninstallFlowTest, AFileHeldOpenIsReportedWithItsLowerCasedNameAndTheSharingViolation) {
    HeldFiles held;
    ::CreateDirectoryW(workspace.Game(L"Bin").c_str(), nullptr);
    held.Hold(workspace.Game(L"Bin\\Locked.DLL"));
    testing_support::MakeFile(workspace.Game(L"Free.dat"));
    workspace.WriteConfig(config);
    ASSERT_TRUE(held.AllOpen());

    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    ASSERT_TRUE(wizard.GoOnPastProgramsInTheWay(kEventWaitMs)) << "the test holding the file is not in the way";
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs));
    ASSERT_TRUE(stats.WaitForEvents(3, kEventWaitMs));
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);

    const std::vector<ReceivedEvent> events = stats.Events();
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000", "12990201"}));
    const ReceivedEvent* failed = Find(events, "12990201");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->info["ErrorMsg"].asString(),
              "locked.dll," + Utf8(testing_support::MessageOf(ERROR_SHARING_VIOLATION)));
    EXPECT_FALSE(failed->info.isMember("CPU"));  // options 0: no hardware facts
    EXPECT_EQ(failed->info["GameID"].asString(), Utf8(config.gameId));
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Bin\\Locked.DLL")));
    EXPECT_FALSE(testing_support::FileExists(workspace.Game(L"Free.dat")));
}

size_t CountOf(const std::vector<std::string>& codes, const std::string& code) {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

TEST_F(UninstallFlowTest, WithFortyFilesInUseAndASlowServerTheFinishIsSentAtOnceAndTheCloseTakesTenSeconds) {
    constexpr size_t kFiles = 40;
    stats.DelayFileReports(3000);
    HeldFiles held;
    for (size_t i = 0; i < kFiles; ++i) held.Hold(workspace.Game(L"held" + std::to_wstring(i) + L".dat"));
    ASSERT_TRUE(held.AllOpen());

    std::unique_ptr<Wizard> started = StartAndContinue();
    ASSERT_TRUE(started);
    Wizard& wizard = *started;
    ASSERT_TRUE(wizard.GoOnPastProgramsInTheWay(kEventWaitMs)) << "the test holding files is not in the way";
    ASSERT_TRUE(stats.WaitForCode("12990201", kEventWaitMs));
    const DWORD firstReport = ::GetTickCount();
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    const DWORD finishAfter = ::GetTickCount() - firstReport;
    const size_t reportsBeforeFinish = CountOf(stats.Codes(), "12990201");
    // Behind forty reports of 3 s each on four threads it would come after 30 s.
    EXPECT_LT(finishAfter, 10000u);
    EXPECT_LT(reportsBeforeFinish, kFiles) << "every report was in before the finish";

    wizard.Click(kFinish);
    const DWORD finishClicked = ::GetTickCount();
    EXPECT_EQ(wizard.WaitForExit(12000), 0u) << "still running 12 s after finish";
    std::printf("finish event %.1f s after the first file report; exit %.1f s after finish; %u of %u reports sent\n",
                finishAfter / 1000.0, (::GetTickCount() - finishClicked) / 1000.0,
                static_cast<unsigned>(CountOf(stats.Codes(), "12990201")), static_cast<unsigned>(kFiles));
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000));
    const std::vector<ReceivedEvent> events = stats.Events();
    const ReceivedEvent* finished = Find(events, "12060000");
    ASSERT_NE(finished, nullptr);
    ExpectUninstallEventMembers(*finished, config);
}

TEST_F(UninstallFlowTest, FiveThousandFilesHeldOpenGiveFiveThousandEventsAndPage4) {
    constexpr int kFiles = 5000;
    HeldFiles held;
    // Every file has a name of its own: the report names the file, not its
    // folder, and a missing report must tell which file it was.
    std::set<std::string> unreported;
    for (int folder = 0; folder < 50; ++folder) {
        const std::wstring name = L"d" + std::to_wstring(folder);
        ::CreateDirectoryW(workspace.Game(name).c_str(), nullptr);
        for (int file = 0; file < kFiles / 50; ++file) {
            const std::wstring fileName = name + L"f" + std::to_wstring(file);
            held.Hold(workspace.Game(name + L"\\" + fileName));
            unreported.insert(Utf8(fileName));
        }
    }
    workspace.WriteConfig(config);
    ASSERT_TRUE(held.AllOpen());

    const DWORD start = ::GetTickCount();
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    // The test holds the files: it is in the way, unless the search for the
    // programs in the way met its deadline among so many handles first.
    if (wizard.WaitForPageAfter(1, kEventWaitMs) == kProgramsPage) {
        ASSERT_TRUE(wizard.ClickAndWait(kGoOnWithPrograms));
    }
    // The finish goes out at once; the close waits for the file reports only
    // 10 s, so finish is clicked when every one of them is in.
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    bool allReported = false;
    for (int minute = 1; minute <= 40 && !allReported; ++minute) {
        allReported = stats.WaitForEvents(kFiles + 2, 60000);
        std::printf("%d min: %u events received\n", minute, static_cast<unsigned>(stats.RequestCount()));
    }
    ASSERT_TRUE(allReported) << "not every file was reported";
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(900000), 0u);
    std::printf("5,000 held files: %.1f s from start to exit\n", (::GetTickCount() - start) / 1000.0);

    const std::vector<std::string> codes = stats.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12990201"), kFiles);
    for (const ReceivedEvent& event : stats.Events()) {
        const std::string text = event.info["ErrorMsg"].asString();
        if (event.code == "12990201") unreported.erase(text.substr(0, text.find(',')));
    }
    std::string missing;
    for (const std::string& name : unreported) missing += " " + name;
    EXPECT_TRUE(unreported.empty()) << "no report for" << missing;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12040000"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12060000"), 1);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000));
}

}  // namespace
