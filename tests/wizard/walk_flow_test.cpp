// The removal walk through the real program: a game folder whose name ends
// in a blank, a game folder swapped before continue, links and hard links
// to other programs' files, a tree deeper than the system reaches, and an
// uninstall ended during the walk and run again.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/unix_command.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::FileExists;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;

// A path the system takes as it stands (no trailing blank dropped).
std::wstring Verbatim(const std::wstring& path) { return L"\\\\?\\" + path; }

bool HasUnixSide(const std::wstring& directory) { return testing_support::RunUnixScript("true", directory) == 0; }

size_t CountOf(const std::vector<std::string>& codes, const std::string& code) {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

// The game's entry in the list of installed programs and its desktop
// shortcut, removed again by the test.
class ListEntry {
public:
    explicit ListEntry(GameConfig& config) {
        config.enName = testing_support::UniqueName(L"E2eWalk");
        config.chsName = testing_support::UniqueName(L"遍历游戏");
        enName_ = config.enName;
        CreateKeyWithValues(kUninstallList + enName_, 4);
        shortcut_ = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + config.chsName + L".lnk";
        testing_support::MakeFile(shortcut_);
    }
    ~ListEntry() {
        DeleteKeyTree(kUninstallList + enName_);
        ::DeleteFileW(shortcut_.c_str());
    }
    bool Listed() const { return testing_support::KeyExists(kUninstallList + enName_); }
    bool ShortcutThere() const { return FileExists(shortcut_); }

private:
    std::wstring enName_;
    std::wstring shortcut_;
};

class WalkFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override { ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error()); }

    // Continue, page 4, finish: the program ends with 0 and deletes itself.
    void UninstallToTheEnd(Wizard& wizard) {
        ASSERT_TRUE(wizard.HasWindow());
        wizard.Click(kContinue);
        ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
        ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));
        wizard.Click(kFinish);
        EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
        EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
    }
};

// The folder's name keeps its blank: the game goes whole, and the folder of
// the shortened name beside it stays.
TEST_F(WalkFlowTest, GameFolderWhoseNameEndsInABlankIsRemovedWhole) {
    ListEntry entry(config);
    const std::wstring blank = workspace.GameDir() + L" ";
    ASSERT_TRUE(testing_support::MakeDirectories(Verbatim(blank + L"\\Data")));
    for (const wchar_t* file : {L"\\game.exe", L"\\Data\\level.pak"}) {
        ASSERT_TRUE(testing_support::MakeFile(Verbatim(blank + file)));
    }
    ASSERT_TRUE(testing_support::WriteUtf16File(Verbatim(blank + L"\\installedFileList.txt"), ConfigText(config)));
    ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"other.dat")));
    testing_support::StartedProcess program;
    {
        testing_support::ScopedEnvironment temp(L"TEMP", workspace.TempDir());
        program = testing_support::StartProcess(workspace.Program(), blank, workspace.RunDir());
    }
    ASSERT_TRUE(program.process);
    Wizard wizard(testing_support::WaitForProcessWindow(program.id, L"UIMainFrame", 30000));
    UninstallToTheEnd(wizard);
    EXPECT_FALSE(FileExists(Verbatim(blank)));
    EXPECT_TRUE(FileExists(workspace.Game(L"other.dat")));
    EXPECT_FALSE(entry.Listed());
    EXPECT_FALSE(entry.ShortcutThere());
    EXPECT_EQ(CountOf(stats.Codes(), "12990201"), 0u);
}

// Swapped after the wizard opened: nothing is removed, the player is told,
// the game stays in the list of programs, and the program ends without
// deleting itself or reporting a finish.
TEST_F(WalkFlowTest, GameFolderSwappedBeforeContinueRemovesNothingAndSaysSo) {
    ListEntry entry(config);
    ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"game.exe")));
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    const std::wstring moved = workspace.Outside(L"moved");
    ASSERT_TRUE(::MoveFileW(workspace.GameDir().c_str(), moved.c_str()));
    ASSERT_TRUE(::CreateDirectoryW(workspace.GameDir().c_str(), nullptr));
    ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"someone-else.dat")));
    wizard.Click(kContinue);
    HWND box = wizard.WaitForMessageBox(L"卸载程序", kEventWaitMs);
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(L"没有删除任何内容"), std::wstring::npos) << base::ToUtf8(text);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(FileExists(moved + L"\\game.exe"));
    EXPECT_TRUE(FileExists(moved + L"\\installedFileList.txt"));
    EXPECT_TRUE(FileExists(workspace.Game(L"someone-else.dat")));
    EXPECT_TRUE(entry.Listed());
    EXPECT_TRUE(entry.ShortcutThere());
    EXPECT_TRUE(FileExists(workspace.Program())) << "the program deleted itself";
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12040000"});
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

// Links to files of others (the configuration itself among them), a hard
// link to a read-only hidden file of others, and a save file named by a
// [SkipFile] value of 300 characters.
TEST_F(WalkFlowTest, LinksAndHardLinksLeaveOthersFilesAsTheyWereAndALongSkipValueKeepsItsFile) {
    if (!HasUnixSide(workspace.GameDir())) GTEST_SKIP() << "no Unix side to make the links";
    ListEntry entry(config);
    ASSERT_TRUE(testing_support::MakeDirectories(workspace.Outside(L"Documents")));
    const std::vector<std::wstring> targets = {L"win.ini", L"notepad.exe", L"Documents\\letter.doc"};
    for (const std::wstring& target : targets) {
        ASSERT_TRUE(testing_support::WriteBytes(workspace.Outside(target), "precious"));
    }
    std::wstring save = L"Saves";
    while (save.size() < 280) save += L"\\profile-" + std::to_wstring(save.size());
    save += L"\\" + std::wstring(300 - save.size() - 10, L's') + L"\\slot.sav";
    ASSERT_EQ(save.size(), 300u);
    config.skipFiles = {save};
    ASSERT_TRUE(testing_support::MakeDirectories(Verbatim(workspace.Game(save.substr(0, save.rfind(L'\\'))))));
    ASSERT_TRUE(testing_support::MakeFile(Verbatim(workspace.Game(save))));
    ASSERT_TRUE(testing_support::WriteUtf16File(workspace.Outside(L"other.cfg"), ConfigText(config)));
    ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"game.exe")));
    ASSERT_EQ(testing_support::RunUnixScript("ln -s ../outside/win.ini game/win.ini && "
                                             "ln -s ../outside/notepad.exe game/notepad.exe && "
                                             "ln -s ../outside/Documents/letter.doc game/letter.doc && "
                                             "ln -s ../outside/other.cfg game/installedFileList.txt",
                                             workspace.GameDir() + L"\\.."),
              0);
    const std::wstring held = workspace.Outside(L"held.doc");
    ASSERT_TRUE(testing_support::WriteBytes(held, "precious"));
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(::SetFileAttributesW(held.c_str(), kKept));
    ASSERT_TRUE(::CreateHardLinkW(workspace.Game(L"held.doc").c_str(), held.c_str(), nullptr));

    Wizard wizard(workspace);
    UninstallToTheEnd(wizard);
    for (const std::wstring& target : targets) {
        std::string bytes;
        EXPECT_TRUE(testing_support::ReadBytes(workspace.Outside(target), bytes)) << base::ToUtf8(target);
        EXPECT_EQ(bytes, "precious") << base::ToUtf8(target);
    }
    EXPECT_TRUE(FileExists(workspace.Outside(L"other.cfg")));
    EXPECT_EQ(::GetFileAttributesW(held.c_str()) & (kKept | FILE_ATTRIBUTE_SYSTEM), kKept);
    std::string bytes;
    EXPECT_TRUE(testing_support::ReadBytes(held, bytes));
    EXPECT_EQ(bytes, "precious");
    EXPECT_FALSE(FileExists(workspace.Game(L"held.doc")));
    EXPECT_FALSE(FileExists(workspace.Game(L"game.exe")));
    EXPECT_TRUE(FileExists(Verbatim(workspace.Game(save))));
    // Each link is reported as a file left.
    EXPECT_EQ(CountOf(stats.Codes(), "12990201"), 4u);
    ::SetFileAttributesW(held.c_str(), FILE_ATTRIBUTE_NORMAL);
    testing_support::RunUnixScript("rm -f game/win.ini game/notepad.exe game/letter.doc game/installedFileList.txt",
                                   workspace.GameDir() + L"\\..");
}

// Deeper than the system reaches: what is left arrives as reports, and the
// wizard still ends on page 4.
TEST_F(WalkFlowTest, TreeDeeperThanTheSystemReachesIsReported) {
    if (!HasUnixSide(workspace.GameDir())) GTEST_SKIP() << "no Unix side to make the tree";
    std::string chain;
    for (int level = 0; level < 99; ++level) chain += "nineteen-characters/";
    std::string script = "p=" + chain;
    for (int k = 0; k < 20; ++k) {
        script += " && mkdir -p c" + std::to_string(k) + "/$p && : > c" + std::to_string(k) + "/$p/f.dat";
    }
    for (int k = 19; k > 0; --k) script += " && mv c" + std::to_string(k) + " c" + std::to_string(k - 1) + "/$p";
    script += " && mv c0 game/";
    ASSERT_EQ(testing_support::RunUnixScript(script, workspace.GameDir() + L"\\..", 120000), 0);
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    UninstallToTheEnd(wizard);
    EXPECT_GE(CountOf(stats.Codes(), "12990201"), 1u);
    EXPECT_TRUE(FileExists(workspace.GameDir()));
    testing_support::RunUnixScript("rm -rf game/c0", workspace.GameDir() + L"\\..", 120000);
}

// Ended by force during the walk: the game is still in the list of
// programs with its uninstaller and configuration; run again, it finishes.
TEST_F(WalkFlowTest, UninstallEndedDuringTheWalkCanBeRunAgainAndFinishes) {
    ListEntry entry(config);
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"f" + std::to_wstring(i) + L".dat")));
    }
    ASSERT_TRUE(::CopyFileW(workspace.Program().c_str(), workspace.Game(L"uninst.exe").c_str(), FALSE));
    workspace.WriteConfig(config);
    const size_t entries = TreeEntries(workspace.GameDir()).size();
    {
        Wizard first(workspace);
        ASSERT_TRUE(first.HasWindow());
        first.Click(kContinue);
        // Listed only once the uninstall has begun: a test listing the folder
        // while the wizard looks for programs in the way would be one of them.
        ASSERT_EQ(first.WaitForPageAfter(1, kEventWaitMs), 3);
        ASSERT_TRUE(WaitUntilFewerEntries(workspace.GameDir(), entries - 100, kEventWaitMs)) << "the walk never began";
        base::unique_handle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first.ProcessId()));
        ASSERT_TRUE(process);
        ASSERT_TRUE(::TerminateProcess(process.get(), 1));
        ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    }
    ASSERT_FALSE(TreeEntries(workspace.GameDir()).size() <= 2) << "the walk ended before it was cut short";
    EXPECT_TRUE(entry.Listed());
    EXPECT_TRUE(FileExists(workspace.Game(L"uninst.exe")));
    EXPECT_TRUE(FileExists(workspace.Game(L"installedFileList.txt")));

    Wizard again(workspace);
    UninstallToTheEnd(again);
    EXPECT_EQ(TreeEntries(workspace.GameDir()), std::vector<std::wstring>{});
    EXPECT_FALSE(FileExists(workspace.GameDir()));
    EXPECT_FALSE(entry.Listed());
}

}  // namespace
