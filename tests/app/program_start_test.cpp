// Starts the real uninst.exe and watches what it does.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/relaunch.h"
#include "base/text.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"
#include "tests/support/unix_command.h"

namespace {

using namespace testing_support;

const wchar_t kGoodConfig[] =
    L"[game]\r\nchsName=测试游戏\r\nenName=TestGame\r\nGameid=1001\r\nGversion=1.0\r\n"
    L"[survey]\r\nsurveytoken=tok\r\nsurveyurl=http://127.0.0.1:9/s/\r\n";

std::string ExeResource(UINT id) {
    return testing_support::ProgramResource(UninstExePath(), L"STATISCNF", id);
}

BOOL CALLBACK FindVisibleWindowOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<std::pair<DWORD, bool>*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->first || !::IsWindowVisible(window)) return TRUE;
    search->second = true;
    return FALSE;
}

bool HasVisibleWindow(DWORD processId) {
    std::pair<DWORD, bool> search{processId, false};
    ::EnumWindows(&FindVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// Wizards of other programs may be open on the same desktop: only a wizard
// window of a process started from one of these images counts.
struct WizardSearch {
    std::vector<std::wstring> images;
    HWND found = nullptr;
};

BOOL CALLBACK FindWizardOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WizardSearch*>(parameter);
    wchar_t name[64] = {};
    if (::GetClassNameW(window, name, 64) == 0 || std::wstring(name) != L"UIMainFrame") return TRUE;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    const std::wstring image = ProcessImage(owner);
    for (const std::wstring& wanted : search->images) {
        if (::CompareStringOrdinal(image.c_str(), -1, wanted.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A wizard window of a process started from one of `images`, or nullptr.
HWND WizardWindowOf(std::vector<std::wstring> images) {
    WizardSearch search{std::move(images)};
    ::EnumWindows(&FindWizardOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Watches the process from its start to its end (at most timeoutMs, then it
// is killed): whether it showed a top-level window meanwhile, and its exit
// code (STILL_ACTIVE when it did not end).
struct ProcessLife {
    bool showedWindow = false;
    DWORD exitCode = STILL_ACTIVE;
};
ProcessLife WatchUntilEnd(const StartedProcess& started, DWORD timeoutMs = 30000) {
    ProcessLife life;
    WaitUntil(
        [&] {
            if (::WaitForSingleObject(started.process.get(), 0) != WAIT_TIMEOUT) return true;
            if (HasVisibleWindow(started.id)) life.showedWindow = true;
            return false;
        },
        timeoutMs, 1);
    life.exitCode = WaitForExit(started, 0);
    return life;
}

// Both working files in `folder`, byte for byte as the executable carries them.
void ExpectWorkingFilesIn(const ScratchDir& folder) {
    for (auto [name, id] : {std::pair{L"Serverlist.ini", 105u}, std::pair{L"SystemInfoKeys.xml", 104u}}) {
        std::string written;
        ASSERT_TRUE(ReadBytes(folder / name, written)) << name;
        const std::string resource = ExeResource(id);
        ASSERT_FALSE(resource.empty());
        EXPECT_TRUE(written == resource) << name;
    }
}

// Ends a wizard through the system close command and returns the exit code.
DWORD CloseWizard(HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    base::unique_handle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!process || ::WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
}

// The program started on `install` with TEMP set to `temp` (unset when
// empty), waited for up to its window; a program that a failed expectation
// left running ends with the object.
class StartedWizard {
public:
    StartedWizard(const ScratchDir& install, const std::wstring& temp, const std::wstring& workingDir = L"") {
        {
            ScopedEnvironment tempVariable(L"TEMP", temp);
            if (temp.empty()) ::SetEnvironmentVariableW(L"TEMP", nullptr);
            program_ = StartProcess(UninstExePath(), install.Path(), workingDir);
        }
        if (program_.process) window_ = WaitForProcessWindow(program_.id, L"UIMainFrame");
    }
    HWND Window() const { return window_; }

private:
    StartedProcess program_;
    EndsWithTheTest ends_{program_};
    HWND window_ = nullptr;
};

TEST(ProgramStart, GoodConfigurationOpensTheWindowAndWritesBothStatisticsFiles) {
    ScratchDir install(L"game");
    ScratchDir temp(L"temp");
    ScopedEnvironment tempVariable(L"TEMP", temp.Path());
    ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", kGoodConfig));
    ASSERT_TRUE(WriteBytes(temp / L"Serverlist.ini", "[SubmitEventInst]\r\nSubmitUrl=http://127.0.0.1:1/old\r\n"));
    ASSERT_TRUE(WriteBytes(temp / L"SystemInfoKeys.xml", std::string(50000, 'o')));

    auto program = StartProcess(UninstExePath(), install.Path());
    ASSERT_TRUE(program.process);
    EndsWithTheTest ends(program);
    HWND window = WaitForProcessWindow(program.id, L"UIMainFrame");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowText(window), L"卸载程序");

    ExpectWorkingFilesIn(temp);
    EXPECT_EQ(CloseWizard(window), 0u);
}

// Without a TEMP variable the working files go to the system's temporary
// folder (here TMP), never to the root of the current drive.
TEST(ProgramStart, WithoutTempTheWorkingFilesGoToTheSystemsTemporaryFolder) {
    ScratchDir install(L"game");
    ScratchDir tmp(L"tmp");
    ScratchDir cwd(L"cwd");
    ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", kGoodConfig));
    const std::wstring driveRoot = cwd.Path().substr(0, 3);
    const bool rootHadOne = FileExists(driveRoot + L"Serverlist.ini");
    ScopedEnvironment tmpVariable(L"TMP", tmp.Path());
    StartedWizard wizard(install, L"", cwd.Path());
    ASSERT_NE(wizard.Window(), nullptr);
    ExpectWorkingFilesIn(tmp);
    if (!rootHadOne) {
        EXPECT_FALSE(FileExists(driveRoot + L"Serverlist.ini"));
    }
    EXPECT_FALSE(FileExists(cwd / L"Serverlist.ini"));
    EXPECT_EQ(CloseWizard(wizard.Window()), 0u);
}

// TEMP belongs to the user: hard links planted under the working files' names
// to someone else's files leave those files as they were.
TEST(ProgramStart, HardLinksPlantedInTempAreReplacedAndTheirTargetsStayUnchanged) {
    ScratchDir install(L"game");
    ScratchDir temp(L"temp");
    ScratchDir others(L"others");
    ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", kGoodConfig));
    for (const wchar_t* name : {L"Serverlist.ini", L"SystemInfoKeys.xml"}) {
        ASSERT_TRUE(WriteBytes(others / name, "another vendor's file"));
        ASSERT_TRUE(::CreateHardLinkW((temp / name).c_str(), (others / name).c_str(), nullptr)) << name;
    }
    StartedWizard wizard(install, temp.Path());
    ASSERT_NE(wizard.Window(), nullptr);
    ExpectWorkingFilesIn(temp);
    for (const wchar_t* name : {L"Serverlist.ini", L"SystemInfoKeys.xml"}) {
        std::string target;
        ASSERT_TRUE(ReadBytes(others / name, target)) << name;
        EXPECT_EQ(target, "another vendor's file") << name;
    }
    EXPECT_EQ(CloseWizard(wizard.Window()), 0u);
}

// A link to a file that the file system follows even when asked not to (a
// Unix symbolic link under Wine, where removing it would remove its target):
// the program neither removes nor writes through it, and its target stays.
TEST(ProgramStart, ALinkPlantedInTempThatLeadsToAnotherFileLeavesThatFileAsItWas) {
    ScratchDir install(L"game");
    ScratchDir temp(L"temp");
    ScratchDir others(L"others");
    ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", kGoodConfig));
    ASSERT_TRUE(WriteBytes(others / L"system.ini", "another vendor's file"));
    // TEMP and the other folder are siblings below the test's own TEMP.
    const std::wstring othersName = others.Path().substr(others.Path().find_last_of(L'\\') + 1);
    const std::string unixTarget = "../" + base::ToUtf8(othersName) + "/system.ini";
    if (RunUnixScript("ln -s " + ShellQuoted(unixTarget) + " Serverlist.ini", temp.Path()) != 0) {
        GTEST_SKIP() << "no Unix side to make the link";
    }
    StartedWizard wizard(install, temp.Path());
    ASSERT_NE(wizard.Window(), nullptr);
    std::string victim;
    ASSERT_TRUE(ReadBytes(others / L"system.ini", victim));
    EXPECT_EQ(victim, "another vendor's file");
    std::string keys;
    ASSERT_TRUE(ReadBytes(temp / L"SystemInfoKeys.xml", keys));
    EXPECT_TRUE(keys == ExeResource(104));
    EXPECT_EQ(CloseWizard(wizard.Window()), 0u);
    RunUnixScript("rm -f Serverlist.ini", temp.Path());
}

struct BadConfigCase {
    const char* name;
    const wchar_t* config;  // nullptr: no file at all
};

class ProgramStartBadConfig : public ::testing::TestWithParam<BadConfigCase> {};

TEST_P(ProgramStartBadConfig, ShowsTheErrorBoxEndsAfterItAndWritesNoFile) {
    ScratchDir install(L"game");
    ScratchDir temp(L"temp");
    ScopedEnvironment tempVariable(L"TEMP", temp.Path());
    if (GetParam().config != nullptr) {
        ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", GetParam().config));
    }

    auto program = StartProcess(UninstExePath(), install.Path());
    ASSERT_TRUE(program.process);
    HWND box = WaitForProcessWindow(program.id, L"#32770", 20000, L"Error");
    ASSERT_NE(box, nullptr);
    wchar_t text[256] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_STREQ(text, L"配置文件读取错误");
    EXPECT_EQ(::WaitForSingleObject(program.process.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT))
        << "ended before the box was dismissed";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForExit(program), 0u);
    EXPECT_FALSE(FileExists(temp / L"Serverlist.ini"));
    EXPECT_FALSE(FileExists(temp / L"SystemInfoKeys.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartBadConfig,
    ::testing::Values(BadConfigCase{"NoConfigurationFile", nullptr},
                      BadConfigCase{"SurveyUrlMissing", L"[game]\r\nchsName=C\r\nenName=E\r\nGameid=1\r\n"
                                                        L"[survey]\r\nsurveytoken=t\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Started without arguments, the program copies itself to the local
// application-data folder and starts the copy with its own directory, which
// here holds blanks, as the whole command line; it shows no window itself.
TEST(ProgramStart, EmptyCommandLineRelaunchesFromTheLocalCopy) {
    ScratchDir root(L"relaunch");
    const std::wstring install = root / L"My Game Dir";
    ASSERT_TRUE(::CreateDirectoryW(install.c_str(), nullptr));
    const std::wstring original = install + L"\\uninst.exe";
    ASSERT_TRUE(::CopyFileW(UninstExePath().c_str(), original.c_str(), FALSE));
    ASSERT_TRUE(WriteUtf16File(install + L"\\installedFileList.txt", kGoodConfig));
    const std::wstring copy = app::RelaunchCopyPath();
    ASSERT_FALSE(copy.empty());
    ASSERT_TRUE(WriteBytes(copy, "left by an earlier cancelled run"));

    auto first = StartProcess(original, L"");
    ASSERT_TRUE(first.process);
    const ProcessLife life = WatchUntilEnd(first);
    EXPECT_EQ(life.exitCode, 0u);
    EXPECT_FALSE(life.showedWindow) << "the first process showed a window of its own";

    std::string copied, genuine;
    ASSERT_TRUE(ReadBytes(copy, copied));
    ASSERT_TRUE(ReadBytes(original, genuine));
    EXPECT_TRUE(copied == genuine) << "the copy replaces the older file";

    // The copy found the configuration in the directory it was given, so it
    // opened the wizard rather than the error box.
    HWND window = nullptr;
    WaitUntil([&] { return (window = WizardWindowOf({copy, original})) != nullptr; }, 20000, 100);
    ASSERT_NE(window, nullptr);
    DWORD copyProcess = 0;
    ::GetWindowThreadProcessId(window, &copyProcess);
    EXPECT_EQ(::CompareStringOrdinal(ProcessImage(copyProcess).c_str(), -1, copy.c_str(), -1, TRUE), CSTR_EQUAL)
        << "started from " << ::testing::PrintToString(ProcessImage(copyProcess));
    EXPECT_EQ(WaitForProcessWindow(copyProcess, L"#32770", 300, L"Error"), nullptr);
    EXPECT_EQ(CloseWizard(window), 0u);
}

// Folders where every place of the copy would be: none can be written, so
// the relaunch starts nothing and says so instead of ending without a word.
class OccupiedCopyPlaces {
public:
    OccupiedCopyPlaces() {
        for (int place = 1; place <= app::kRelaunchCopyPlaces; ++place) {
            const std::wstring path = app::RelaunchCopyPath(place);
            if (::CreateDirectoryW(path.c_str(), nullptr)) made_.push_back(path);
        }
    }
    ~OccupiedCopyPlaces() {
        for (const std::wstring& path : made_) ::RemoveDirectoryW(path.c_str());
    }
    bool AllOccupied() const { return made_.size() == static_cast<size_t>(app::kRelaunchCopyPlaces); }

private:
    std::vector<std::wstring> made_;
};

TEST(ProgramStart, EmptyCommandLineWithEveryCopyPlaceTakenSaysSoAndEnds) {
    ScratchDir install(L"relaunch");
    const std::wstring original = install / L"uninst.exe";
    ASSERT_TRUE(::CopyFileW(UninstExePath().c_str(), original.c_str(), FALSE));
    ASSERT_TRUE(WriteUtf16File(install / L"installedFileList.txt", kGoodConfig));
    for (int place = 1; place <= app::kRelaunchCopyPlaces; ++place) {
        ::DeleteFileW(app::RelaunchCopyPath(place).c_str());
    }
    OccupiedCopyPlaces occupied;
    ASSERT_TRUE(occupied.AllOccupied());

    auto first = StartProcess(original, L"");
    ASSERT_TRUE(first.process);
    HWND box = WaitForProcessWindow(first.id, L"#32770", 20000, L"Error");
    ASSERT_NE(box, nullptr) << "the failed relaunch said nothing";
    wchar_t text[256] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_STREQ(text, L"卸载程序无法启动，请关闭正在运行的其它卸载程序后重试");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WaitForExit(first), 0u);
    std::vector<std::wstring> images = {original};
    for (int place = 1; place <= app::kRelaunchCopyPlaces; ++place) images.push_back(app::RelaunchCopyPath(place));
    EXPECT_EQ(WizardWindowOf(images), nullptr) << "a wizard started nonetheless";
}

}  // namespace
