// The program started as a shortcut starts it: without arguments, from the
// game's folder, so that it relaunches from its copy in the local
// application-data folder. The copy's wizard is clicked with real pointer
// input from the X server (xdotool through the Unix side), not with posted
// messages, and two games are uninstalled side by side.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/relaunch.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_wait.h"
#include "tests/support/unix_command.h"
#include "tests/wizard/screen_reader.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;

constexpr DWORD kWindowWaitMs = 30000;
constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr int kRealClickRuns = 20;

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Started from one of the relaunch copies: other programs' wizards may be
// open on the same desktop, but they run from elsewhere.
bool RunsFromARelaunchCopy(HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    const std::wstring image = testing_support::ProcessImage(processId);
    for (int place = 1; place <= app::kRelaunchCopyPlaces; ++place) {
        if (SamePath(image, app::RelaunchCopyPath(place))) return true;
    }
    return false;
}

BOOL CALLBACK CollectWizardWindow(HWND window, LPARAM parameter) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::IsWindowVisible(window) && std::wstring(name) == L"UIMainFrame" && RunsFromARelaunchCopy(window)) {
        reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    }
    return TRUE;
}

// A visible wizard window of a relaunch copy that is not one of `known`;
// nullptr if none came.
HWND WaitForNewWizardWindow(const std::vector<HWND>& known, DWORD timeoutMs) {
    HWND found = nullptr;
    testing_support::WaitUntil(
        [&] {
            std::vector<HWND> windows;
            ::EnumWindows(&CollectWizardWindow, reinterpret_cast<LPARAM>(&windows));
            for (HWND window : windows) {
                if (std::find(known.begin(), known.end(), window) == known.end()) found = window;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Where the window comes to rest: its layout size, centred in the work area
// the way the kit centres it.
RECT CentredWizardRect() {
    RECT area = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    constexpr int kWidth = 800;
    constexpr int kHeight = 495;
    const int left = (area.left + area.right) / 2 - kWidth / 2;
    const int top = (area.top + area.bottom) / 2 - kHeight / 2;
    return RECT{left, top, left + kWidth, top + kHeight};
}

// A game in its own folder with uninst.exe beside installedFileList.txt, as
// the installer leaves it, its statistics going to a loopback server.
class InstalledGame {
public:
    InstalledGame() : InstalledGame(std::wstring(), 0) {}
    // The game left with `program` as it is (a release whose servers are
    // already the loopback port `statsPort`) instead of the build's copy.
    InstalledGame(const std::wstring& program, unsigned short statsPort) : stats_(statsPort), workspace_(stats_.Port()) {
        if (!workspace_.Ready()) return;
        program_ = workspace_.Game(L"uninst.exe");
        const std::wstring source = program.empty() ? workspace_.Program() : program;
        ready_ = ::CopyFileW(source.c_str(), program_.c_str(), FALSE) &&
                 testing_support::MakeFile(workspace_.Game(L"Game.exe")) && workspace_.WriteConfig(config_);
    }
    bool Ready() const { return ready_; }
    const StatsServer& Stats() const { return stats_; }
    const Workspace& Space() const { return workspace_; }

    // Starts the program without arguments (in `workingDir` when one is
    // given) and waits for the first process to end; its exit code, or
    // STILL_ACTIVE.
    DWORD StartWithoutArguments(const std::wstring& workingDir = L"") const {
        testing_support::ScopedEnvironment temp(L"TEMP", workspace_.TempDir());
        testing_support::StartedProcess first = testing_support::StartProcess(program_, L"", workingDir);
        return testing_support::WaitForExit(first, kExitWaitMs);
    }

private:
    StatsServer stats_;
    Workspace workspace_;
    GameConfig config_;
    std::wstring program_;
    bool ready_ = false;
};

// Where the wizard runs from: the image of its process.
std::wstring WizardImage(const Wizard& wizard) { return testing_support::ProcessImage(wizard.ProcessId()); }

bool WaitUntilCentred(const Wizard& wizard, DWORD timeoutMs) {
    const RECT expected = CentredWizardRect();
    return testing_support::WaitUntil(
        [&] {
            RECT now = {};
            return ::GetWindowRect(wizard.Window(), &now) && ::EqualRect(&now, &expected);
        },
        timeoutMs);
}

// The pointer moves onto the client point and the left button is pressed
// and released there, all through the X server; false when xdotool could
// not be run.
bool RealClick(const Wizard& wizard, POINT client, const std::wstring& workingDir) {
    POINT at = client;
    ::ClientToScreen(wizard.Window(), &at);
    const std::string script =
        "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 click 1";
    return testing_support::RunUnixScript(script, workingDir) == 0;
}

bool RealClicksAvailable(const std::wstring& workingDir) {
    return testing_support::RunUnixScript("xdotool getmouselocation > /dev/null", workingDir) == 0;
}

TEST(RelaunchFlow, EveryFirstRealClickOnContinueIsTakenAndTheRunReachesPage4) {
    {
        testing_support::ScratchDir probe(L"xdo");
        if (!RealClicksAvailable(probe.Path())) GTEST_SKIP() << "no xdotool on the Unix side (or not under Wine)";
    }
    int taken = 0;
    for (int run = 1; run <= kRealClickRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        InstalledGame game;
        ASSERT_TRUE(game.Ready());
        ASSERT_EQ(game.StartWithoutArguments(), 0u);
        HWND window = WaitForNewWizardWindow({}, kWindowWaitMs);
        ASSERT_NE(window, nullptr) << "the copy's wizard did not appear";
        Wizard wizard(window);
        const std::wstring image = WizardImage(wizard);
        ASSERT_TRUE(SamePath(image, app::RelaunchCopyPath())) << base::ToUtf8(image);
        ASSERT_TRUE(WaitUntilCentred(wizard, kWindowWaitMs));

        ASSERT_TRUE(RealClick(wizard, kContinue, game.Space().TempDir()));
        const bool clickTaken = game.Stats().WaitForCode("12040000", 15000);
        EXPECT_TRUE(clickTaken) << "the first click on continue was not taken";
        if (!clickTaken) continue;
        ++taken;
        ASSERT_TRUE(game.Stats().WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
        ASSERT_TRUE(RealClick(wizard, kFinish, game.Space().TempDir()));
        EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
        EXPECT_TRUE(WaitUntilGone(image, 30000)) << "the copy did not delete itself";
        EXPECT_EQ(TreeEntries(game.Space().GameDir()), std::vector<std::wstring>{});
    }
    EXPECT_EQ(taken, kRealClickRuns);
}

// While one game's wizard is open, its copy cannot be replaced: the second
// game's relaunch runs from a copy of its own beside it.
TEST(RelaunchFlow, TwoUninstallsStartedOneAfterTheOtherBothShowTheirWizardAndBothRemoveTheirGame) {
    InstalledGame first;
    InstalledGame second;
    ASSERT_TRUE(first.Ready() && second.Ready());

    ASSERT_EQ(first.StartWithoutArguments(), 0u);
    HWND firstWindow = WaitForNewWizardWindow({}, kWindowWaitMs);
    ASSERT_NE(firstWindow, nullptr);
    Wizard firstWizard(firstWindow);
    ASSERT_TRUE(WaitUntilCentred(firstWizard, kWindowWaitMs));

    ASSERT_EQ(second.StartWithoutArguments(), 0u);
    HWND secondWindow = WaitForNewWizardWindow({firstWindow}, kWindowWaitMs);
    ASSERT_NE(secondWindow, nullptr) << "the second uninstall showed nothing";
    Wizard secondWizard(secondWindow);
    ASSERT_TRUE(WaitUntilCentred(secondWizard, kWindowWaitMs));
    const std::wstring firstImage = WizardImage(firstWizard);
    const std::wstring secondImage = WizardImage(secondWizard);
    EXPECT_TRUE(SamePath(firstImage, app::RelaunchCopyPath(1))) << base::ToUtf8(firstImage);
    EXPECT_TRUE(SamePath(secondImage, app::RelaunchCopyPath(2))) << base::ToUtf8(secondImage);

    // The windows lie on top of each other: each is clicked by its messages.
    firstWizard.Click(kContinue);
    secondWizard.Click(kContinue);
    ASSERT_TRUE(first.Stats().WaitForCode("12060000", kEventWaitMs));
    ASSERT_TRUE(second.Stats().WaitForCode("12060000", kEventWaitMs));
    firstWizard.Click(kFinish);
    secondWizard.Click(kFinish);
    EXPECT_EQ(firstWizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_EQ(secondWizard.WaitForExit(kExitWaitMs), 0u);

    for (const InstalledGame* game : {&first, &second}) {
        EXPECT_EQ(TreeEntries(game->Space().GameDir()), std::vector<std::wstring>{});
        EXPECT_EQ(game->Stats().Codes().size(), 2u);
    }
    // The numbered copy deletes itself as the plain one does.
    EXPECT_TRUE(WaitUntilGone(firstImage, 30000));
    EXPECT_TRUE(WaitUntilGone(secondImage, 30000));
}

// As a shortcut starts it: without arguments, in the game's folder. A folder
// that a process works in cannot be removed; neither the copy nor its
// interpreter works there, so the folder goes with the game, and the copy
// goes too.
TEST(RelaunchFlow, StartedInTheGamesFolderTheFolderIsGoneAfterwardsAndSoIsTheCopy) {
    InstalledGame game;
    ASSERT_TRUE(game.Ready());
    ASSERT_EQ(game.StartWithoutArguments(game.Space().GameDir()), 0u);
    HWND window = WaitForNewWizardWindow({}, kWindowWaitMs);
    ASSERT_NE(window, nullptr) << "the copy's wizard did not appear";
    Wizard wizard(window);
    ASSERT_TRUE(WaitUntilCentred(wizard, kWindowWaitMs));
    const std::wstring image = WizardImage(wizard);

    wizard.Click(kContinue);
    ASSERT_TRUE(game.Stats().WaitForCode("12060000", kEventWaitMs));
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(image, 30000)) << "the copy did not delete itself";
    EXPECT_TRUE(WaitUntilGone(game.Space().GameDir(), 30000)) << "the game's folder stayed";
}

// The release a publisher ships (scripts/release.sh, run by the ctest entry
// release_command: stripped, signed, its Serverlist.ini pointing at a
// loopback port), left in the game's folder as it is and started the normal
// way: the copy it runs from is that file byte for byte, its events carry
// the release's version, and the game and the copy are gone at the end.
TEST(ReleaseRelaunchFlow, TheSignedReleaseRunsFromAnExactCopyAndUninstalls) {
    const std::wstring releaseDir = testing_support::EnvironmentValue(L"UNINST_RELEASE_TEST_DIR");
    ASSERT_FALSE(releaseDir.empty()) << "UNINST_RELEASE_TEST_DIR is not set: run through ctest (release_command)";
    const std::wstring description = releaseDir + L"\\release.ini";
    wchar_t relative[MAX_PATH] = {};
    wchar_t version[64] = {};
    ::GetPrivateProfileStringW(L"release", L"program", L"", relative, MAX_PATH, description.c_str());
    ::GetPrivateProfileStringW(L"release", L"version", L"", version, 64, description.c_str());
    const UINT port = ::GetPrivateProfileIntW(L"release", L"stats_port", 0, description.c_str());
    ASSERT_TRUE(relative[0] != L'\0' && version[0] != L'\0' && port > 0 && port < 65536)
        << "no release described in " << base::ToUtf8(description);
    const std::wstring release = releaseDir + L"\\" + relative;
    std::string releaseBytes;
    ASSERT_TRUE(testing_support::ReadBytes(release, releaseBytes)) << base::ToUtf8(release);

    InstalledGame game(release, static_cast<unsigned short>(port));
    ASSERT_TRUE(game.Ready());
    ASSERT_EQ(game.StartWithoutArguments(game.Space().GameDir()), 0u);
    HWND window = WaitForNewWizardWindow({}, kWindowWaitMs);
    ASSERT_NE(window, nullptr) << "the release's wizard did not appear";
    Wizard wizard(window);
    const std::wstring image = WizardImage(wizard);
    std::string copyBytes;
    ASSERT_TRUE(testing_support::ReadBytes(image, copyBytes)) << base::ToUtf8(image);
    EXPECT_TRUE(copyBytes == releaseBytes) << "the relaunch copy differs from the signed file";
    ASSERT_TRUE(WaitUntilCentred(wizard, kWindowWaitMs));

    // The release may carry a skin of its own: its buttons are where the
    // screen reader finds them.
    const ScreenReader reader(game.Space().TempDir());
    POINT goOn = {};
    ASSERT_TRUE(reader.WaitForChildMiddle(wizard.Window(), "真的走了", goOn, kWindowWaitMs)) << "no continue button";
    wizard.Click(goOn);
    ASSERT_TRUE(game.Stats().WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));
    for (const ReceivedEvent& event : game.Stats().Events()) {
        EXPECT_EQ(event.info["AppVersion"].asString(), base::ToUtf8(version)) << event.code;
    }
    POINT finish = {};
    ASSERT_TRUE(reader.WaitForChildMiddle(wizard.Window(), "完成", finish, kWindowWaitMs)) << "no finish button";
    wizard.Click(finish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(image, 30000)) << "the copy did not delete itself";
    EXPECT_TRUE(WaitUntilGone(game.Space().GameDir(), 30000)) << "the game's folder stayed";
}

}  // namespace
