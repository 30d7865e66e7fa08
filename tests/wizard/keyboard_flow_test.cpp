// The wizard without a mouse: real key presses (SendInput) to the real
// window, and what a screen reader in another process reads of it
// (accessible_reader.exe through AccessibleObjectFromWindow). An uninstall
// and a questionnaire done with the keyboard alone, Esc and Enter by habit on
// page 1, Alt+F4, the tree of each page, and the page of programs in the way.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_wait.h"
#include "tests/support/key_input.h"
#include "tests/support/test_registry.h"
#include "tests/wizard/link_record.h"
#include "tests/wizard/screen_reader.h"
#include "tests/wizard/survey_game_test.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::HttpReply;
using testing_support::KeyStroke;
using testing_support::PressKeys;
using testing_support::StartedProcess;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr DWORD kReaderWaitMs = 30000;
constexpr int kMostTabs = 12;
constexpr char kSurvey[] = R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})";

const std::string kStay = "留下再战！";
const std::string kGoOn = "真的走了";
const std::string kFinishName = "完成";
const std::string kOpenFolderName = "打开安装文件夹";
const std::string kClosePrograms = "关闭这些程序并继续";
const std::string kGoOnWithoutClosing = "不关闭，继续卸载";
const std::string kBack = "返回";

class KeyboardFlowTest : public SurveyGameTest {
protected:
    ScreenReader reader{workspace.TempDir()};

    // The wizard, in the foreground, once the reader sees page 1 with the
    // focus on its stay button; nullptr when that did not happen.
    std::unique_ptr<Wizard> Start() {
        workspace.WriteConfig(config);
        auto wizard = std::make_unique<Wizard>(workspace);
        if (!wizard->HasWindow() || !testing_support::BringToForeground(wizard->Window())) return nullptr;
        if (!reader.WaitForFocus(wizard->Window(), kStay, kReaderWaitMs)) return nullptr;
        return wizard;
    }

    // Presses Tab until the reader reports the focus on `name`; false when
    // it never did within kMostTabs presses.
    bool TabUntilFocused(const Wizard& wizard, const std::string& name) {
        std::string focused = ScreenReader::FocusedName(reader.Read(wizard.Window()));
        for (int tabs = 0; tabs <= kMostTabs; ++tabs) {
            if (focused == name) return true;
            if (!PressKeys({{VK_TAB}})) return false;
            const std::string before = focused;
            testing_support::WaitUntil(
                [&] {
                    focused = ScreenReader::FocusedName(reader.Read(wizard.Window()));
                    return focused != before;
                },
                kReaderWaitMs, 0);
        }
        return false;
    }

    // Page 2 with the survey's one question, reached by the keyboard (Tab to
    // the continue button, Enter); nullptr when it did not show.
    std::unique_ptr<Wizard> OpenQuestionnaire() {
        surveyServer.SetReply(HttpReply::Answer(200, kSurvey));
        auto wizard = Start();
        if (!wizard || wizard->WaitForSurveyOutcome(60000) != Wizard::SurveyOutcome::kQuestionnaire) return nullptr;
        if (!TabUntilFocused(*wizard, kGoOn) || !PressKeys({{VK_RETURN}})) return nullptr;
        return wizard->WaitForPage(2, 30000) ? std::move(wizard) : nullptr;
    }

    // Page 4 after an uninstall started from page 1 by the keyboard.
    // From page 1 by the keyboard (Tab to continue, Enter) to the page of
    // programs in the way, which opens on its close choice; false when not.
    bool ContinueToProgramsPage(const Wizard& wizard) {
        return TabUntilFocused(wizard, kGoOn) && PressKeys({{VK_RETURN}}) &&
               reader.WaitForFocus(wizard.Window(), kClosePrograms, kReaderWaitMs);
    }

    void WaitForPage4(const Wizard& wizard) {
        ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
        ASSERT_TRUE(reader.WaitForFocus(wizard.Window(), kFinishName, kReaderWaitMs))
            << "page 4 did not open on the finish button";
    }
};

TEST_F(KeyboardFlowTest, AnUninstallDoneWithTheKeyboardAloneEndsAndTheCopyDeletesItself) {
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(TabUntilFocused(*wizard, kGoOn));
    EXPECT_TRUE(stats.Codes().empty()) << "Tab pressed a button";
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    ASSERT_TRUE(stats.WaitForCode("12040000", kEventWaitMs));
    WaitForPage4(*wizard);
    ASSERT_TRUE(TabUntilFocused(*wizard, kFinishName));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the copy did not delete itself";
    EXPECT_EQ(TreeEntries(workspace.GameDir()), std::vector<std::wstring>{});
    std::vector<std::string> codes = stats.Codes();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"12040000", "12060000"}));
}

// Esc, and an Enter pressed by habit (the focus opens on the stay button),
// leave page 1 as its cancel does: "12050000" alone, the game and the program
// kept.
struct Page1Key {
    const char* name;
    WORD key;
};

class Page1KeyTest : public KeyboardFlowTest, public ::testing::WithParamInterface<Page1Key> {};

TEST_P(Page1KeyTest, SendsTheCancelAndEndsKeepingTheGame) {
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(PressKeys({{GetParam().key}}));
    EXPECT_TRUE(stats.WaitForCode("12050000", kEventWaitMs));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12050000"});
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
    EXPECT_TRUE(testing_support::FileExists(workspace.Program())) << "a cancel deleted the program";
}

INSTANTIATE_TEST_SUITE_P(Keys, Page1KeyTest,
                         ::testing::Values(Page1Key{"Esc", VK_ESCAPE}, Page1Key{"EnterByHabit", VK_RETURN}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardFlowTest, AltF4StaysTheSystemCloseThatEndsWithoutAReport) {
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(PressKeys({KeyStroke{VK_F4, false, true}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(stats.Codes().empty());
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
}

TEST_F(KeyboardFlowTest, TheQuestionnaireByKeyboardSendsExactlyTheCheckedAnswer) {
    auto wizard = OpenQuestionnaire();
    ASSERT_TRUE(wizard);

    ASSERT_TRUE(TabUntilFocused(*wizard, "y"));
    ASSERT_TRUE(PressKeys({{VK_SPACE}}));
    const bool checked = testing_support::WaitUntil(
        [&] {
            const Json::Value choice = ScreenReader::Child(reader.Read(wizard->Window()), "y");
            return (choice["state"].asInt() & STATE_SYSTEM_CHECKED) != 0;
        },
        kReaderWaitMs, 0);
    ASSERT_TRUE(checked) << "the reader never saw the choice checked";
    const Json::Value reading = reader.Read(wizard->Window());
    EXPECT_EQ(ScreenReader::Child(reading, "x")["state"].asInt() & STATE_SYSTEM_CHECKED, 0);

    ASSERT_TRUE(TabUntilFocused(*wizard, kGoOn));  // over the free text and the stay button
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs));
    const std::vector<ReceivedEvent> events = stats.Events();
    for (const ReceivedEvent& event : events) {
        if (event.code != "12060000") continue;
        EXPECT_EQ(event.info["survey"].asString(), "00000100000000000000") << event.infoText;
        EXPECT_EQ(event.info["surveyid"].asString(), "7");
    }
    WaitForPage4(*wizard);
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
}

TEST_F(KeyboardFlowTest, EscInTheFreeTextBoxCancelsAsOnThePage) {
    auto wizard = OpenQuestionnaire();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(TabUntilFocused(*wizard, "y"));
    ASSERT_TRUE(PressKeys({{VK_TAB}, {'A'}}));
    // The reader sees the letter in the edit's own object, which has the focus.
    Json::Value edit;
    testing_support::WaitUntil(
        [&] {
            const Json::Value reading = reader.Read(wizard->Window());
            for (const Json::Value& child : reading["children"]) {
                if (child["role"].asInt() == ROLE_SYSTEM_TEXT) edit = child;
            }
            if (edit["value"] != "a") return false;
            EXPECT_EQ(reading["focus"].asString(), "object") << "the edit has no focus";
            return true;
        },
        kReaderWaitMs, 0);
    ASSERT_EQ(edit["value"].asString(), "a") << "the typed letter did not reach the free text";
    EXPECT_TRUE(edit["object"].asBool());
    ASSERT_TRUE(PressKeys({{VK_TAB, true}, {VK_TAB}, {VK_ESCAPE}}));
    EXPECT_TRUE(stats.WaitForCode("12050000", kEventWaitMs));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
}

// Push buttons of page 1 by name, each found again by a hit test at its centre.
TEST_F(KeyboardFlowTest, TheReaderFindsEachPageByItsNamesRolesAndValues) {
    testing_support::MakeFile(workspace.Game(L"Data.pak"));
    for (int i = 0; i < 6000; ++i) testing_support::MakeFile(workspace.Game(L"f" + std::to_wstring(i) + L".dat"));
    surveyServer.SetReply(HttpReply::Answer(200, kSurvey));
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_EQ(wizard->WaitForSurveyOutcome(60000), Wizard::SurveyOutcome::kQuestionnaire);

    const Json::Value page1 = reader.Read(wizard->Window());
    ASSERT_TRUE(page1.isObject());
    EXPECT_EQ(page1["role"].asInt(), ROLE_SYSTEM_CLIENT);
    std::set<std::string> buttons;
    for (const Json::Value& child : page1["children"]) {
        if (child["role"].asInt() != ROLE_SYSTEM_PUSHBUTTON) continue;
        buttons.insert(child["name"].asString());
        EXPECT_EQ(child["hit"], child["id"]) << child["name"].asString();
        EXPECT_EQ(child["action"].asString(), "Press");
    }
    const std::set<std::string> expected = {base::ToUtf8(config.chsName) + "官网", "最小化", "关闭", kStay, kGoOn};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(ScreenReader::Child(page1, kStay)["state"].asInt() & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);

    // Page 2, reached by the reader's own default action on continue: a
    // check button per choice of the survey, and no hidden one.
    const int goOn = ScreenReader::Child(page1, kGoOn)["id"].asInt();
    ASSERT_GT(goOn, 0);
    EXPECT_TRUE(reader.Read(wizard->Window(), goOn)["pressed"].asBool());
    ASSERT_TRUE(wizard->WaitForPage(2, 30000));
    const Json::Value page2 = reader.Read(wizard->Window());
    std::set<std::string> choices;
    int submit = 0;
    for (const Json::Value& child : page2["children"]) {
        if (child["role"].asInt() == ROLE_SYSTEM_CHECKBUTTON) choices.insert(child["name"].asString());
        if (child["name"].asString() == kGoOn) submit = child["id"].asInt();
    }
    EXPECT_EQ(choices, (std::set<std::string>{"x", "y"}));
    // Submitted the same way, it goes on to the uninstall.
    ASSERT_GT(submit, 0);
    EXPECT_TRUE(reader.Read(wizard->Window(), submit)["pressed"].asBool());

    // Page 3: the bar reads as the percentage beside it (read just before
    // it, so at most a few updates behind) and moves forward.
    ASSERT_TRUE(stats.WaitForCode("12040000", kEventWaitMs));
    std::vector<int> values;
    for (;;) {
        const Json::Value reading = reader.Read(wizard->Window());
        int bar = -1;
        int percent = -1;
        for (const Json::Value& child : reading["children"]) {
            const std::string name = child["name"].asString();
            const std::string value = child["value"].asString();
            // A reading the switch to page 4 overtook reads no value: page 3 is gone.
            if (child["role"].asInt() == ROLE_SYSTEM_PROGRESSBAR && !value.empty()) {
                bar = std::atoi(value.c_str());
                EXPECT_EQ(value, std::to_string(bar) + "%");
            }
            if (child["role"].asInt() == ROLE_SYSTEM_STATICTEXT && !name.empty() && name.back() == '%') {
                percent = std::atoi(name.c_str());
            }
        }
        if (bar < 0) break;
        if (percent < 0) continue;  // the worker has not set the bar yet: the layout's value
        EXPECT_GE(bar, percent) << "the bar is behind the percentage read before it";
        EXPECT_LE(bar, percent + 10) << "the bar is far ahead of the percentage";
        if (!values.empty()) {
            EXPECT_GE(bar, values.back()) << "the bar went back";
        }
        values.push_back(bar);
    }
    ASSERT_GE(values.size(), 2u) << "page 3 was read less than twice";
    EXPECT_GT(values.back(), values.front()) << "the bar never moved";

    // Page 4: the finish button by its name.
    WaitForPage4(*wizard);
    const Json::Value page4 = reader.Read(wizard->Window());
    EXPECT_EQ(ScreenReader::Child(page4, kFinishName)["role"].asInt(), ROLE_SYSTEM_PUSHBUTTON);
    for (const char* game : {"星陨之境", "剑影江湖", "深海迷城"}) {
        EXPECT_EQ(ScreenReader::Child(page4, game)["role"].asInt(), ROLE_SYSTEM_PUSHBUTTON) << game;
    }
    EXPECT_TRUE(ScreenReader::Child(page4, "龙骑远征").isNull()) << "the hidden game link is in the tree";
    EXPECT_TRUE(ScreenReader::Child(page4, kOpenFolderName).isNull())
        << "nothing was left, yet the folder link shows";
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
}

// Files in use at the uninstall: page 4 says how many were left, in a line a
// screen reader reads, and its link, reached by Tab and pressed with Enter,
// opens the installation folder through the desktop (the link recorder
// stands in for the file manager).
TEST_F(KeyboardFlowTest, FilesInUseAreCountedOnPage4AndItsLinkOpensTheInstallationFolder) {
    const std::wstring recordFile = workspace.TempDir() + L"\\folder-opened.txt";
    testing_support::ScopedRegistryValue folderHandler{HKEY_LOCAL_MACHINE,
                                                       L"Software\\Classes\\Folder\\shell\\open\\command", L""};
    ASSERT_TRUE(folderHandler.SetText(wizard_links::RecorderCommand(recordFile)));
    HeldFiles held;
    for (int i = 0; i < 3; ++i) held.Hold(workspace.Game(L"held" + std::to_wstring(i) + L".dat"));
    ASSERT_TRUE(held.AllOpen());

    auto wizard = Start();
    ASSERT_TRUE(wizard);
    // The test holds them: it is in the way, and the player goes on without closing it.
    ASSERT_TRUE(ContinueToProgramsPage(*wizard)) << "no page of programs in the way, on its close choice";
    ASSERT_TRUE(TabUntilFocused(*wizard, kGoOnWithoutClosing));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    WaitForPage4(*wizard);
    const Json::Value page4 = reader.Read(wizard->Window());
    // Page 4 names the program that held them.
    const Json::Value line = ScreenReader::Child(page4, "有 3 个文件被“wizard_e2e_tests.exe”占用，未能删除，可以手动删除。");
    EXPECT_EQ(line["role"].asInt(), ROLE_SYSTEM_STATICTEXT) << "the line about the files left is not read";
    EXPECT_EQ(ScreenReader::Child(page4, kOpenFolderName)["role"].asInt(), ROLE_SYSTEM_PUSHBUTTON);

    ASSERT_TRUE(TabUntilFocused(*wizard, kOpenFolderName));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    const wizard_links::Record opened = wizard_links::WaitForRecord(recordFile, 60000);
    EXPECT_EQ(opened.address, base::ToUtf8(workspace.GameDir()));
    EXPECT_EQ(wizard_links::ProcessName(opened.parent), L"explorer.exe") << "not opened by the desktop's shell";
    EXPECT_EQ(wizard->Page(), 4) << "the link left page 4";

    // The file manager has the foreground now: the reader presses finish.
    const int finish = ScreenReader::Child(reader.Read(wizard->Window()), kFinishName)["id"].asInt();
    ASSERT_GT(finish, 0);
    EXPECT_TRUE(reader.Read(wizard->Window(), finish)["pressed"].asBool());
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"held" + std::to_wstring(i) + L".dat")));
    }
}

// The page of programs in the way without a mouse: it opens on its close
// choice, Tab reaches the other two in order, each named for the reader as
// it is drawn, with the program's line read by its name; Enter on 返回 and
// Esc both lead back to page 1, whose Esc then cancels as it always does.
TEST_F(KeyboardFlowTest, ThePageOfProgramsInTheWayIsReadAndWorkedWithTheKeyboard) {
    StartedProcess holder = StartFileHolder(FileHolderExe(), workspace.Game(L"Game.exe"), L"polite exclusive");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest endsHolder{holder};
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(ContinueToProgramsPage(*wizard)) << "no page of programs in the way, on its close choice";
    const Json::Value page = reader.Read(wizard->Window());
    EXPECT_EQ(ScreenReader::Child(page, "Quorvane Test Launcher")["role"].asInt(), ROLE_SYSTEM_STATICTEXT);
    for (const std::string& choice : {kClosePrograms, kGoOnWithoutClosing, kBack}) {
        EXPECT_EQ(ScreenReader::Child(page, choice)["role"].asInt(), ROLE_SYSTEM_PUSHBUTTON) << choice;
    }
    // The choices in the order they are drawn.
    ASSERT_TRUE(PressKeys({{VK_TAB}}));
    EXPECT_TRUE(reader.WaitForFocus(wizard->Window(), kGoOnWithoutClosing, kReaderWaitMs));
    ASSERT_TRUE(PressKeys({{VK_TAB}}));
    EXPECT_TRUE(reader.WaitForFocus(wizard->Window(), kBack, kReaderWaitMs));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    ASSERT_TRUE(reader.WaitForFocus(wizard->Window(), kStay, kReaderWaitMs)) << "返回 did not lead to page 1";
    EXPECT_EQ(wizard->Page(), 1);

    ASSERT_TRUE(ContinueToProgramsPage(*wizard));
    ASSERT_TRUE(PressKeys({{VK_ESCAPE}}));
    ASSERT_TRUE(reader.WaitForFocus(wizard->Window(), kStay, kReaderWaitMs)) << "Esc did not lead to page 1";
    EXPECT_TRUE(stats.Codes().empty());
    ASSERT_TRUE(PressKeys({{VK_ESCAPE}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    ASSERT_TRUE(stats.WaitUntilEarlierSubmissionsAreRead(kEventWaitMs));
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12050000"});
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program in the way was closed";
}

// Its close and end choices pressed with Enter: a program that ignores its
// WM_CLOSE is listed again after the wait with a choice to end it, which Tab
// reaches and Enter presses; then the uninstall runs to page 4 and removes
// everything.
TEST_F(KeyboardFlowTest, TheCloseAndEndChoicesArePressedWithEnter) {
    StartedProcess holder = StartFileHolder(FileHolderExe(), workspace.Game(L"Game.exe"), L"stubborn exclusive");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest endsHolder{holder};
    auto wizard = Start();
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(ContinueToProgramsPage(*wizard)) << "no page of programs in the way, on its close choice";
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    const std::string endName = "结束 Quorvane Test Launcher";
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] { return ScreenReader::Child(reader.Read(wizard->Window()), endName).isObject(); }, kEventWaitMs, 0))
        << "not listed again with a choice to end it";
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "ended before the player chose it";
    EXPECT_TRUE(stats.Codes().empty());

    ASSERT_TRUE(TabUntilFocused(*wizard, endName));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    EXPECT_EQ(::WaitForSingleObject(holder.process.get(), kExitWaitMs), static_cast<DWORD>(WAIT_OBJECT_0))
        << "not ended by its end choice";
    WaitForPage4(*wizard);
    ASSERT_TRUE(TabUntilFocused(*wizard, kFinishName));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    EXPECT_EQ(wizard->WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.GameDir(), 30000)) << "the game folder stayed";
}

}  // namespace
