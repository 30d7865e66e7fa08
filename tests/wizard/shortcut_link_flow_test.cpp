// The real uninst.exe on a game whose shortcut folders were replaced by links
// to other programs' folders: the shortcuts of others stay, the game's own go
// from where they really are.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::FileExists;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;

// Files of another program, each checked to stay; removed with their folder.
class OthersFolder {
public:
    OthersFolder(std::wstring folder, const std::vector<std::wstring>& names) : folder_(std::move(folder)) {
        testing_support::MakeDirectories(folder_);
        for (const std::wstring& name : names) {
            testing_support::MakeDirectories(folder_ + L"\\" + name.substr(0, name.find_last_of(L'\\') + 1));
            if (testing_support::MakeFile(folder_ + L"\\" + name)) names_.push_back(name);
        }
    }
    ~OthersFolder() { testing_support::RemoveTree(folder_); }
    size_t Count() const { return names_.size(); }
    void ExpectAllStay() const {
        for (const std::wstring& name : names_) EXPECT_TRUE(FileExists(folder_ + L"\\" + name)) << base::ToUtf8(name);
    }

private:
    std::wstring folder_;
    std::vector<std::wstring> names_;
};

TEST(ShortcutLinkFlowTest, LinksAtAShortcutsSubfolderAndAtTheStartMenuFolderLeaveOthersShortcuts) {
    StatsServer stats;
    Workspace workspace{stats.Port()};
    ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error());
    GameConfig config;
    config.enName = testing_support::UniqueName(L"E2eLinked");
    config.chsName = testing_support::UniqueName(L"链接游戏");
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    config.shortcuts = {tools + L"\\Editor.lnk", L"Manual.lnk"};
    ASSERT_TRUE(testing_support::MakeFile(workspace.Game(L"Game.exe")));
    ASSERT_TRUE(workspace.WriteConfig(config));

    const std::wstring desktop = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    const std::wstring programsRoot = SpecialFolder(CSIDL_COMMON_PROGRAMS);
    const std::wstring maker = programsRoot + L"\\Quorvane";
    ASSERT_TRUE(testing_support::MakeDirectories(maker));
    // The desktop's folder of the [shortcut] entry leads to another program's
    // shortcuts; the game's Start-menu folder to another maker's folder that
    // holds shortcuts under every name the game's would have.
    const std::wstring othersDesktopName = testing_support::UniqueName(L"OtherTools");
    OthersFolder othersDesktop(desktop + L"\\" + othersDesktopName, {L"Editor.lnk", L"Other.lnk"});
    const std::wstring otherMaker = testing_support::UniqueName(L"OtherMaker");
    OthersFolder othersPrograms(programsRoot + L"\\" + otherMaker,
                                {L"Other\\" + config.chsName + L".lnk", L"Other\\卸载" + config.chsName + L".lnk",
                                 L"Other\\Manual.lnk", L"Other\\" + tools + L"\\Editor.lnk", L"Other\\Other.lnk"});
    ASSERT_EQ(othersDesktop.Count() + othersPrograms.Count(), 7u);
    testing_support::ScopedDirectoryLink desktopLink(desktop + L"\\" + tools, othersDesktopName);
    testing_support::ScopedDirectoryLink programsLink(maker + L"\\" + config.chsName, L"..\\" + otherMaker + L"\\Other");
    ASSERT_TRUE(desktopLink.IsLink() && programsLink.IsLink());
    // The game's own shortcuts, real files on the desktop.
    const std::vector<std::wstring> gameShortcuts = {desktop + L"\\" + config.chsName + L".lnk",
                                                     desktop + L"\\Manual.lnk"};
    for (const std::wstring& path : gameShortcuts) ASSERT_TRUE(testing_support::MakeFile(path));

    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);

    othersDesktop.ExpectAllStay();
    othersPrograms.ExpectAllStay();
    EXPECT_TRUE(desktopLink.IsLink());
    EXPECT_TRUE(programsLink.IsLink());
    for (const std::wstring& path : gameShortcuts) EXPECT_FALSE(FileExists(path)) << base::ToUtf8(path);
    EXPECT_FALSE(FileExists(workspace.Game(L"Game.exe")));
    for (const std::wstring& path : gameShortcuts) ::DeleteFileW(path.c_str());
    testing_support::DeleteKeyTree(kUninstallList + config.enName);
    testing_support::DeleteKeyTree(kMaker + config.enName);
}

}  // namespace
