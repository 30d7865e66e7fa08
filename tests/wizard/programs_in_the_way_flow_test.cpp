// Programs in the way of the uninstall, through the real program: a test
// program (file_holder.exe, whose file description is "Quorvane Test
// Launcher") runs from the game folder or holds one of its files open, and
// the wizard lists it on the page of programs in the way before anything is
// removed. What the page shows is read by the tests' screen reader.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"
#include "tests/wizard/screen_reader.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::FileExists;
using testing_support::StartedProcess;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr DWORD kReaderWaitMs = 30000;
// The polite close waits 10 s for a program that does not end.
constexpr DWORD kPoliteCloseWaitMs = 40000;

const std::string kHolderName = "Quorvane Test Launcher";

std::vector<std::string> Sorted(std::vector<std::string> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool StillRuns(const StartedProcess& program) {
    return ::WaitForSingleObject(program.process.get(), 0) == WAIT_TIMEOUT;
}

// The name of the first child of a reading whose name contains `part`; empty for none.
std::string ChildNameContaining(const Json::Value& reading, const std::string& part) {
    for (const Json::Value& child : reading["children"]) {
        const std::string name = child["name"].asString();
        if (name.find(part) != std::string::npos) return name;
    }
    return {};
}

class ProgramsInTheWayFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;
    ScreenReader reader{workspace.TempDir()};
    StartedProcess holder;
    testing_support::EndsWithTheTest endsHolder{holder};  // before the workspace goes

    void SetUp() override {
        ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error());
        ASSERT_TRUE(testing_support::MakeDirectories(workspace.Game(L"bin")));
        for (const wchar_t* file : {L"data.pak", L"Game.exe", L"bin\\level1.dat"}) {
            ASSERT_TRUE(testing_support::MakeFile(workspace.Game(file)));
        }
        workspace.WriteConfig(config);
    }

    void StartHolder(const std::wstring& exe, const std::wstring& file, const std::wstring& mode) {
        holder = StartFileHolder(exe, file, mode);
        ASSERT_TRUE(holder.process) << "file_holder.exe did not start";
    }
    // The test program copied into the game folder and started from there.
    void StartHolderInsideTheGame(const std::wstring& mode) {
        const std::wstring inside = workspace.Game(L"bin\\launcher.exe");
        ASSERT_TRUE(::CopyFileW(FileHolderExe().c_str(), inside.c_str(), TRUE));
        StartHolder(inside, workspace.Game(L"data.pak"), mode);
    }

    // Continue on page 1; the page of programs in the way, with the holder's line.
    void ContinueToProgramsPage(Wizard& wizard) {
        ASSERT_TRUE(wizard.HasWindow());
        wizard.Click(kContinue);
        ASSERT_EQ(wizard.WaitForPageAfter(1, kEventWaitMs), kProgramsPage) << "no page of programs in the way";
        const Json::Value line = ScreenReader::Child(reader.Read(wizard.Window()), kHolderName);
        EXPECT_EQ(line["role"].asInt(), ROLE_SYSTEM_STATICTEXT) << "the program is not named by its description";
        EXPECT_EQ(wizard.Page(), kProgramsPage);
        EXPECT_TRUE(stats.Codes().empty()) << "an event before the uninstall started";
    }

    // Page 4 reached and finished; the program ends with 0.
    void FinishFromPage4(Wizard& wizard) {
        ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
        ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));
        wizard.Click(kFinish);
        EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
        EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
    }
};

// Closed politely: it gets WM_CLOSE, ends, and then every file goes with
// nothing reported.
TEST_F(ProgramsInTheWayFlowTest, AProgramInsideTheGameIsShownByItsDescriptionClosedAndEveryFileGoes) {
    StartHolderInsideTheGame(L"polite exclusive");
    Wizard wizard(workspace);
    ContinueToProgramsPage(wizard);
    wizard.Click(kClosePrograms);
    EXPECT_EQ(testing_support::WaitForExit(holder, kPoliteCloseWaitMs), 0u) << "it did not end by its WM_CLOSE";
    FinishFromPage4(wizard);
    EXPECT_FALSE(FileExists(workspace.GameDir())) << "the game folder stayed";
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
}

// One that ignores WM_CLOSE is listed again after the wait, with a choice to
// end it; it runs until that choice, and then the uninstall goes on.
TEST_F(ProgramsInTheWayFlowTest, AProgramThatIgnoresItsCloseIsListedAgainAndEndedOnlyByItsOwnChoice) {
    StartHolderInsideTheGame(L"stubborn exclusive");
    Wizard wizard(workspace);
    ContinueToProgramsPage(wizard);
    wizard.Click(kClosePrograms);
    std::string waitLine;
    testing_support::WaitUntil(
        [&] { return !(waitLine = ChildNameContaining(reader.Read(wizard.Window()), "正在等待这些程序关闭")).empty(); },
        kReaderWaitMs, 0);
    EXPECT_NE(waitLine.find("秒"), std::string::npos) << "no seconds left shown while they close: " << waitLine;

    const std::string endName = "结束 " + kHolderName;
    Json::Value endButton;
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return (endButton = ScreenReader::Child(reader.Read(wizard.Window()), endName)).isObject(); },
        kPoliteCloseWaitMs, 0))
        << "not listed again with a choice to end it";
    EXPECT_EQ(endButton["role"].asInt(), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_TRUE(StillRuns(holder)) << "ended before the player chose it";
    EXPECT_EQ(wizard.Page(), kProgramsPage);
    EXPECT_TRUE(stats.Codes().empty());

    EXPECT_TRUE(reader.Read(wizard.Window(), endButton["id"].asInt())["pressed"].asBool());
    EXPECT_EQ(testing_support::WaitForExit(holder, kExitWaitMs), 1u) << "not ended by the uninstaller";
    FinishFromPage4(wizard);
    EXPECT_FALSE(FileExists(workspace.GameDir())) << "the game folder stayed";
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
}

// Not closed: the uninstall goes on, the file it holds stays and is
// reported, page 4 names the program, and the program still runs.
TEST_F(ProgramsInTheWayFlowTest, GoingOnWithoutClosingLeavesItsFileReportedAndPage4NamesIt) {
    StartHolderInsideTheGame(L"stubborn exclusive");
    Wizard wizard(workspace);
    ContinueToProgramsPage(wizard);
    wizard.Click(kGoOnWithPrograms);
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));
    std::string line;
    testing_support::WaitUntil(
        [&] { return !(line = ChildNameContaining(reader.Read(wizard.Window()), "未能删除")).empty(); }, kReaderWaitMs,
        0);
    EXPECT_NE(line.find("被“" + kHolderName + "”占用"), std::string::npos) << "page 4 says: " << line;
    EXPECT_TRUE(StillRuns(holder)) << "a program the player did not choose was ended";
    EXPECT_TRUE(FileExists(workspace.Game(L"data.pak")));
    EXPECT_FALSE(FileExists(workspace.Game(L"bin\\level1.dat")));
    ASSERT_TRUE(stats.WaitForCode("12990201", kEventWaitMs));
    std::vector<std::string> reported;
    for (const ReceivedEvent& event : stats.Events()) {
        if (event.code == "12990201") reported.push_back(event.info["ErrorMsg"].asString());
    }
    EXPECT_NE(std::find_if(reported.begin(), reported.end(),
                           [](const std::string& text) { return text.rfind("data.pak,", 0) == 0; }),
              reported.end())
        << "the held file was not reported";
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    const std::vector<std::string> codes = stats.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12040000"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "12060000"), 1);
}

// A program elsewhere that holds a game file is found and named; back leads
// to page 1, whose cancel reports what it always reports, and nothing else.
TEST_F(ProgramsInTheWayFlowTest, AProgramOutsideHoldingAGameFileIsNamedAndBackThenCancelSendsOnlyTheCancel) {
    StartHolder(FileHolderExe(), workspace.Game(L"data.pak"), L"polite exclusive");
    Wizard wizard(workspace);
    ContinueToProgramsPage(wizard);
    ASSERT_TRUE(wizard.ClickAndWait(kBackFromPrograms));
    EXPECT_EQ(wizard.Page(), 1);
    wizard.Click(kCancelOnPage1);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    ASSERT_TRUE(stats.WaitUntilEarlierSubmissionsAreRead(kEventWaitMs));
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12050000"});
    EXPECT_TRUE(StillRuns(holder)) << "back closed the program";
    EXPECT_TRUE(FileExists(workspace.Game(L"data.pak")));
    EXPECT_TRUE(FileExists(workspace.Game(L"Game.exe")));
}

// Nothing in the way: continue leads straight to page 3, as it always did.
TEST_F(ProgramsInTheWayFlowTest, NothingInTheWayShowsNoExtraPage) {
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    const DWORD clicked = ::GetTickCount();
    wizard.Click(kContinue);
    const int next = wizard.WaitForPageAfter(1, kEventWaitMs);
    const DWORD toNextPage = ::GetTickCount() - clicked;
    EXPECT_TRUE(next == 3 || next == 4) << "page " << next << " after continue";
    std::printf("continue to page %d: %lu ms, the search for programs in the way included\n", next,
                static_cast<unsigned long>(toNextPage));
    FinishFromPage4(wizard);
    EXPECT_EQ(Sorted(stats.Codes()), (std::vector<std::string>{"12040000", "12060000"}));
}

}  // namespace
