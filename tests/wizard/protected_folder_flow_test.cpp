// The real uninst.exe started on a game that lies in a drive root, in the
// user's profile folder or in a folder of the system: it explains in a box,
// removes nothing, reports nothing, and ends after OK.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::FileExists;

// Everything of the game outside its folder: both registry keys and its
// shortcuts, so that the test can see none of them was touched.
class GameTraces {
public:
    explicit GameTraces(GameConfig& config) {
        config.enName = testing_support::UniqueName(L"E2eRefused");
        config.chsName = testing_support::UniqueName(L"拒绝游戏");
        config.shortcuts = {L"Manual.lnk"};
        config_ = config;
        CreateKeyWithValues(kUninstallList + config.enName, 4);
        CreateKeyWithValues(kMaker + config.enName, 4);
        desktopShortcut_ = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + config.chsName + L".lnk";
        programs_ = SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quorvane\\" + config.chsName;
        testing_support::MakeDirectories(programs_);
        testing_support::MakeFile(desktopShortcut_);
        testing_support::MakeFile(programs_ + L"\\" + config.chsName + L".lnk");
    }
    ~GameTraces() {
        DeleteKeyTree(kUninstallList + config_.enName);
        DeleteKeyTree(kMaker + config_.enName);
        ::DeleteFileW(desktopShortcut_.c_str());
        testing_support::RemoveTree(programs_);
    }
    void ExpectUntouched() const {
        EXPECT_EQ(testing_support::ValueCount(kUninstallList + config_.enName), 4u);
        EXPECT_EQ(testing_support::ValueCount(kMaker + config_.enName), 4u);
        EXPECT_TRUE(FileExists(desktopShortcut_));
        EXPECT_TRUE(FileExists(programs_ + L"\\" + config_.chsName + L".lnk"));
    }

private:
    GameConfig config_;
    std::wstring desktopShortcut_;
    std::wstring programs_;
};

class ProtectedFolderFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override { ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error()); }

    // Starts the program on `installDir` as its whole command line and
    // expects the refusal box naming `shownDir`; presses OK and expects the
    // program to end with code 0, no window, no statistics file, no event.
    void ExpectRefusal(const std::wstring& installDir, const std::wstring& shownDir) {
        testing_support::StartedProcess program;
        {
            testing_support::ScopedEnvironment temp(L"TEMP", workspace.TempDir());
            program = testing_support::StartProcess(workspace.Program(), installDir);
        }
        ASSERT_TRUE(program.process);
        testing_support::EndsWithTheTest ends(program);
        HWND box = testing_support::WaitForProcessWindow(program.id, L"#32770", 30000, L"Error");
        ASSERT_NE(box, nullptr) << "no refusal box";
        const std::wstring text = MessageBoxText(box);
        EXPECT_NE(text.find(L"“" + shownDir + L"”"), std::wstring::npos) << base::ToUtf8(text);
        EXPECT_NE(text.find(L"没有删除任何内容"), std::wstring::npos) << base::ToUtf8(text);
        EXPECT_NE(text.find(L"手动删除"), std::wstring::npos) << base::ToUtf8(text);
        EXPECT_EQ(testing_support::WaitForProcessWindow(program.id, L"UIMainFrame", 0), nullptr);
        EXPECT_EQ(::WaitForSingleObject(program.process.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT))
            << "ended before the box was dismissed";

        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(testing_support::WaitForExit(program, 30000), 0u);
        EXPECT_EQ(testing_support::WaitForProcessWindow(program.id, L"UIMainFrame", 0), nullptr);
        EXPECT_FALSE(FileExists(workspace.TempDir() + L"\\Serverlist.ini"));
        EXPECT_FALSE(FileExists(workspace.TempDir() + L"\\SystemInfoKeys.xml"));
        // The process has ended, and with it any thread that could still send.
        EXPECT_EQ(stats.RequestCount(), 0u);
    }
};

TEST_F(ProtectedFolderFlowTest, AGameInADriveRootIsRefusedAndNothingOnTheDriveGoes) {
    GameTraces traces(config);
    // The drive: the game's files beside everyone else's.
    const std::wstring drive = workspace.Outside(L"drive");
    for (const wchar_t* folder : {L"", L"\\Game", L"\\Documents", L"\\Other Program"}) {
        ASSERT_TRUE(testing_support::MakeDirectories(drive + folder));
    }
    for (const wchar_t* file : {L"\\Game\\game.exe", L"\\Game\\data.pak", L"\\Documents\\letter.doc",
                                L"\\Other Program\\other.exe", L"\\notes.txt"}) {
        ASSERT_TRUE(testing_support::MakeFile(drive + file));
    }
    ASSERT_TRUE(testing_support::WriteUtf16File(drive + L"\\installedFileList.txt", ConfigText(config)));
    const std::vector<std::wstring> before = TreeEntries(drive);
    testing_support::ScopedDriveLetter letter(drive);
    ASSERT_FALSE(letter.Root().empty()) << "no drive letter could be mapped";

    {
        SCOPED_TRACE("the root as a path");
        ExpectRefusal(letter.Root(), letter.Root());
    }
    {
        // What a relaunch from the drive root passes on: the directory without its separator.
        SCOPED_TRACE("the drive without a separator");
        ExpectRefusal(letter.Root().substr(0, 2), letter.Root().substr(0, 2));
    }
    // The device forms of the drive, which name the whole volume.
    for (const std::wstring& device : {L"\\\\?\\" + letter.Root().substr(0, 2), L"\\\\.\\" + letter.Root().substr(0, 2)}) {
        SCOPED_TRACE(base::ToUtf8(device));
        ExpectRefusal(device, device);
    }
    EXPECT_EQ(TreeEntries(drive), before);
    traces.ExpectUntouched();
}

TEST_F(ProtectedFolderFlowTest, AGameInTheUsersProfileIsRefusedAndNothingOfTheProfileGoes) {
    GameTraces traces(config);
    const std::wstring profile = SpecialFolder(CSIDL_PROFILE);
    ASSERT_FALSE(profile.empty());
    const std::wstring configFile = profile + L"\\installedFileList.txt";
    ASSERT_FALSE(FileExists(configFile)) << "left by an earlier run";
    const std::wstring own = profile + L"\\" + testing_support::UniqueName(L"mine") + L".txt";
    const std::wstring document = SpecialFolder(CSIDL_PERSONAL) + L"\\" + testing_support::UniqueName(L"letter") + L".doc";
    ASSERT_TRUE(testing_support::MakeFile(own));
    ASSERT_TRUE(testing_support::MakeFile(document));
    ASSERT_TRUE(testing_support::WriteUtf16File(configFile, ConfigText(config)));
    const std::vector<std::wstring> before = TreeEntries(profile);

    // The profile in another spelling than the system's: letter case and a
    // trailing separator.
    std::wstring spelled = base::LowerAsciiLetters(std::wstring_view(profile)) + L"\\";
    ExpectRefusal(spelled, spelled);

    EXPECT_TRUE(FileExists(configFile));
    EXPECT_TRUE(FileExists(own));
    EXPECT_TRUE(FileExists(document));
    // Everything the profile held is still there (the temporary folder below
    // it aside, where other test programs come and go meanwhile).
    const std::wstring temp = base::LowerAsciiLetters(std::wstring_view(testing_support::EnvironmentValue(L"TEMP")));
    for (const std::wstring& entry : before) {
        const std::wstring path = profile + L"\\" + entry;
        if (base::LowerAsciiLetters(std::wstring_view(path)).rfind(temp, 0) == 0) continue;
        EXPECT_TRUE(FileExists(path)) << base::ToUtf8(entry);
    }
    traces.ExpectUntouched();
    ::DeleteFileW(configFile.c_str());
    ::DeleteFileW(own.c_str());
    ::DeleteFileW(document.c_str());
}

TEST_F(ProtectedFolderFlowTest, AConfigurationPlantedInAFolderOfTheSystemIsRefusedAndNothingThereGoes) {
    GameTraces traces(config);
    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring localMicrosoft = SpecialFolder(CSIDL_LOCAL_APPDATA) + L"\\Microsoft";
    ASSERT_TRUE(testing_support::MakeDirectories(localMicrosoft));
    // Any user may write into the Windows folder's Temp; the others stand for
    // what another program could have planted with the rights it has.
    for (const std::wstring& folder :
         {std::wstring(windows) + L"\\Temp", std::wstring(windows) + L"\\Fonts", localMicrosoft}) {
        SCOPED_TRACE(base::ToUtf8(folder));
        ASSERT_TRUE(testing_support::MakeDirectories(folder));
        const std::wstring configFile = folder + L"\\installedFileList.txt";
        ASSERT_FALSE(FileExists(configFile)) << "left by an earlier run";
        const std::wstring others = folder + L"\\" + testing_support::UniqueName(L"others") + L".dat";
        ASSERT_TRUE(testing_support::MakeFile(others));
        ASSERT_TRUE(testing_support::WriteUtf16File(configFile, ConfigText(config)));
        const std::vector<std::wstring> before = TreeEntries(folder);

        ExpectRefusal(folder, folder);

        for (const std::wstring& entry : before) EXPECT_TRUE(FileExists(folder + L"\\" + entry)) << base::ToUtf8(entry);
        ::DeleteFileW(configFile.c_str());
        ::DeleteFileW(others.c_str());
    }
    traces.ExpectUntouched();
}

}  // namespace
