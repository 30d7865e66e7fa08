// The questionnaire through the real window: the survey server's reply
// decides whether page 2 appears and what it shows; the answers travel with
// "12060000"; hostile replies never break the wizard; on displays of 150 %
// and 200 % the whole flow works at the scaled places.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/screen_dpi.h"
#include "tests/support/test_wait.h"
#include "tests/wizard/kit_page.h"
#include "tests/wizard/page_picture.h"
#include "tests/wizard/survey_game_test.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::HttpReply;

constexpr DWORD kEventWaitMs = 60000;
constexpr char kFirstExample[] = R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})";
const std::string kTwentyZeros(20, '0');

const ReceivedEvent* Find(const std::vector<ReceivedEvent>& events, const std::string& code) {
    for (const ReceivedEvent& event : events) {
        if (event.code == code) return &event;
    }
    return nullptr;
}

class QuestionnaireFlowTest : public SurveyGameTest {
protected:
    std::unique_ptr<Wizard> Start() {
        workspace.WriteConfig(config);
        auto wizard = std::make_unique<Wizard>(workspace);
        EXPECT_TRUE(wizard->HasWindow());
        return wizard;
    }

    // The survey request was answered and the window has read the reply
    // (it says so in its survey property); what it made of it.
    Wizard::SurveyOutcome WaitForSurveyRead(const Wizard& wizard) {
        EXPECT_TRUE(surveyServer.WaitForRequests(1, 30000)) << "no survey request";
        const Wizard::SurveyOutcome outcome = wizard.WaitForSurveyOutcome(60000);
        EXPECT_NE(outcome, Wizard::SurveyOutcome::kNone) << "the window never read the survey reply";
        return outcome;
    }

    // After continue: 2 when the questionnaire shows (its edit window
    // visible too), 3 when the uninstall started at once (page 4 comes only
    // after it, and a small game's walk may be over before the page is
    // looked at), 0 when neither happened.
    int PageAfterContinue(const Wizard& wizard) {
        const int page = wizard.WaitForPageAfter(1, 30000);
        if (page == 2) {
            EXPECT_TRUE(wizard.OnQuestionnairePage()) << "page 2 without its edit window";
        }
        if (page == 4) return 3;
        return page == 2 || page == 3 ? page : 0;
    }

    // The first example's questionnaire on page 2; nullptr when it did not show.
    std::unique_ptr<Wizard> OpenFirstExample() {
        surveyServer.SetReply(HttpReply::Answer(200, kFirstExample));
        auto wizard = Start();
        if (WaitForSurveyRead(*wizard) != Wizard::SurveyOutcome::kQuestionnaire) return nullptr;
        wizard->Click(kContinue);
        return PageAfterContinue(*wizard) == 2 ? std::move(wizard) : nullptr;
    }

    // Page 3 on: waits for the finish event, clicks finish, waits for the end.
    ReceivedEvent Finish(Wizard& wizard) {
        EXPECT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
        wizard.Click(kFinish);
        EXPECT_EQ(wizard.WaitForExit(60000), 0u);
        EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000));
        const std::vector<ReceivedEvent> events = stats.Events();
        const ReceivedEvent* finished = Find(events, "12060000");
        return finished != nullptr ? *finished : ReceivedEvent{};
    }
};

TEST_F(QuestionnaireFlowTest, FirstExampleShowsRowOneTitledAWithChoicesXAndYAloneAndSendsTheAnswer) {
    surveyServer.SetReply(HttpReply::Answer(200, kFirstExample));
    auto wizard = Start();
    EXPECT_EQ(WaitForSurveyRead(*wizard), Wizard::SurveyOutcome::kQuestionnaire);
    const testing_support::RecordedRequest request = surveyServer.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/survey/" + base::ToUtf8(config.gameId));
    EXPECT_EQ(request.query, "token=" + base::ToUtf8(config.surveyToken));

    wizard->Click(kContinue);
    ASSERT_EQ(PageAfterContinue(*wizard), 2);

    // What page 2 draws: a one-letter title, two choices sharing row 1, no
    // other row.
    PagePicture page;
    ASSERT_TRUE(page.Take(wizard->Window()));
    EXPECT_EQ(page.InkCount(RECT{30, 209, 770, 303}), 0) << "rows 2 to 4 are drawn";
    const int titleWidth = page.InkWidth(RECT{30, 177, 144, 205});
    EXPECT_GT(titleWidth, 0);
    EXPECT_LT(titleWidth, 16) << "the row title is not the one letter A";
    EXPECT_GT(page.InkCount(RECT{145, 177, 160, 205}), 0) << "no choice box for x";
    EXPECT_GT(page.InkCount(RECT{457, 177, 472, 205}), 0) << "no choice box for y";
    EXPECT_LT(page.InkWidth(RECT{163, 177, 455, 205}), 16) << "the first choice is not the one letter x";
    EXPECT_LT(page.InkWidth(RECT{475, 177, 770, 205}), 16) << "the second choice is not the one letter y alone";

    EXPECT_TRUE(stats.Codes().empty());
    wizard->Click(ChoicePoint(1, 2, 2));
    wizard->Click(kSubmit);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["survey"].asString(), "00000100000000000000") << finished.infoText;
    EXPECT_EQ(finished.info["surveyid"].asString(), "7");
    EXPECT_FALSE(finished.info.isMember("ErrorMsg"));
    const std::vector<ReceivedEvent> events = stats.Events();
    const ReceivedEvent* started = Find(events, "12040000");
    ASSERT_NE(started, nullptr);
    EXPECT_FALSE(started->info.isMember("survey"));
}

// On this path the worker starts before the start is reported, so a file
// report can be the first event of the process: the start and the finish
// still carry the hardware facts.
TEST_F(QuestionnaireFlowTest, AFileInUseEarlyInTheWalkCostsTheStartAndTheFinishNoHardwareFacts) {
    HeldFiles held;
    held.Hold(workspace.Game(L"0early.dat"));
    ASSERT_TRUE(held.AllOpen());
    auto wizard = OpenFirstExample();
    ASSERT_TRUE(wizard);
    wizard->Click(ChoicePoint(1, 1, 2));
    wizard->Click(kSubmit);
    ASSERT_TRUE(wizard->GoOnPastProgramsInTheWay(kEventWaitMs)) << "the test holding the file is not in the way";
    ASSERT_TRUE(stats.WaitForCode("12990201", kEventWaitMs));
    Finish(*wizard);
    const std::vector<ReceivedEvent> events = stats.Events();
    for (const char* code : {"12040000", "12060000"}) {
        const ReceivedEvent* event = Find(events, code);
        ASSERT_NE(event, nullptr) << code;
        for (const char* hardware : {"CPU", "Memory", "Memory_Total_Capacity", "Video_Card"}) {
            EXPECT_TRUE(event->info.isMember(hardware)) << hardware << " missing in " << code;
        }
    }
}

struct NoSurveyCase {
    const char* name;
    std::function<void(testing_support::HttpTestServer&)> serve;
    size_t requestsBeforeContinue;  // survey requests to wait for (0: none can arrive)
    bool waitForReading;            // continue only once the window has read the reply
    bool unreachable = false;
};

class NoSurveyTest : public QuestionnaireFlowTest, public ::testing::WithParamInterface<NoSurveyCase> {};

TEST_P(NoSurveyTest, ContinueGoesStraightToTheProgressPageAndTheAnswerIsTwentyZeros) {
    testing_support::RefusedPort refused;
    if (GetParam().unreachable) config.surveyUrl = base::FromUtf8(refused.Url("/survey/"));
    GetParam().serve(surveyServer);
    auto wizard = Start();
    if (GetParam().requestsBeforeContinue > 0) {
        ASSERT_TRUE(surveyServer.WaitForRequests(GetParam().requestsBeforeContinue, 30000));
    }
    if (GetParam().waitForReading) {
        EXPECT_EQ(wizard->WaitForSurveyOutcome(60000), Wizard::SurveyOutcome::kNoQuestionnaire);
    }
    wizard->Click(kContinue);
    EXPECT_EQ(PageAfterContinue(*wizard), 3);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["survey"].asString(), kTwentyZeros) << finished.infoText;
    EXPECT_EQ(finished.info["surveyid"].asString(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NoSurveyTest,
    ::testing::Values(
        NoSurveyCase{"ActiveFalse",
                     [](testing_support::HttpTestServer& server) {
                         server.SetReply(HttpReply::Answer(
                             200, R"({"active":false,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})"));
                     },
                     1, true},
        NoSurveyCase{"UnreachableServer", [](testing_support::HttpTestServer&) {}, 0, true, true},
        NoSurveyCase{"EmptyBodyAfterTwoFailedTransfers",
                     [](testing_support::HttpTestServer& server) { server.SetReply(HttpReply::Reset()); }, 2, true},
        NoSurveyCase{"ReplyArrivingAfterContinue",
                     [](testing_support::HttpTestServer& server) {
                         HttpReply late = HttpReply::Answer(200, kFirstExample);
                         late.delayMs = 6000;
                         server.SetReply(late);
                     },
                     1, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ForeignSurveyCase {
    const char* name;
    WPARAM pointer;
};

class ForeignSurveyMessageTest : public QuestionnaireFlowTest,
                                 public ::testing::WithParamInterface<ForeignSurveyCase> {};

// Any program of the same user can post the survey-ready message (1025)
// with any first parameter: the wizard neither reads there nor shows a page.
TEST_P(ForeignSurveyMessageTest, IsIgnored) {
    auto wizard = Start();
    ASSERT_TRUE(wizard->HasWindow());
    ASSERT_TRUE(::PostMessageW(wizard->Window(), WM_USER + 1, GetParam().pointer, 0));
    // Posted after the message, so handled after it.
    wizard->Click(kContinue);
    EXPECT_EQ(PageAfterContinue(*wizard), 3) << "a questionnaire was shown";
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["survey"].asString(), kTwentyZeros) << finished.infoText;
    EXPECT_EQ(finished.info["surveyid"].asString(), "0");
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, ForeignSurveyMessageTest,
    ::testing::Values(ForeignSurveyCase{"Unmapped", 0x10},
                      // Readable memory of the program: its own image.
                      ForeignSurveyCase{"ProgramImage", 0x00400000},
                      ForeignSurveyCase{"Null", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuestionnaireFlowTest, OtherReasonOf141CharactersShowsTheWarningAndStays140GoOn) {
    auto wizard = OpenFirstExample();
    ASSERT_TRUE(wizard);

    wizard->SetReasonText(std::wstring(141, L'字'));
    wizard->Click(kSubmit);
    HWND box = wizard->WaitForMessageBox(L"warning", 20000);
    ASSERT_NE(box, nullptr) << "no warning";
    EXPECT_EQ(MessageBoxText(box), L"其它原因中输入的字数请勿超过140");
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
    testing_support::WaitUntil([&] { return !::IsWindow(box); }, 5000);
    EXPECT_FALSE(::IsWindow(box));
    // Handled after the click's last command: the refused submit is done with.
    ASSERT_TRUE(wizard->SendAndWait(WM_NULL, 0, 0));
    EXPECT_EQ(wizard->Page(), 2) << "the refused submit left page 2";
    EXPECT_TRUE(wizard->OnQuestionnairePage());
    EXPECT_TRUE(stats.Codes().empty()) << "the refused submit started the uninstall";

    const std::wstring accepted(140, L'字');
    wizard->SetReasonText(accepted);
    wizard->Click(kSubmit);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["ErrorMsg"].asString(), base::ToUtf8(accepted)) << finished.infoText;
    EXPECT_EQ(finished.info["survey"].asString(), kTwentyZeros);
    EXPECT_EQ(finished.info["surveyid"].asString(), "7");
}

TEST_F(QuestionnaireFlowTest, LineBreaksAndRunsOfBlanksArriveAsSingleBlanks) {
    auto wizard = OpenFirstExample();
    ASSERT_TRUE(wizard);
    wizard->SetReasonText(L"a\r\nb  c");
    wizard->Click(kSubmit);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["ErrorMsg"].asString(), "a b c") << finished.infoText;
}

TEST_F(QuestionnaireFlowTest, AWorkerThatCannotStartEndsTheProgramWithAMessageAndRemovesNothing) {
    auto wizard = OpenFirstExample();
    ASSERT_TRUE(wizard);
    const std::wstring uninstallEntry = kUninstallList + config.enName;
    ASSERT_TRUE(CreateKeyWithValues(uninstallEntry, 1));
    // No room left for a thread's stack (2 MB): the worker cannot start.
    // (The start is reported only after the worker has started.)
    ASSERT_GT(wizard->ReserveFreeAddressSpace(2 << 20), 0u);
    wizard->Click(kSubmit);
    HWND box = wizard->WaitForMessageBox(L"卸载程序", 60000);
    EXPECT_NE(box, nullptr) << "no message";
    if (box != nullptr) {
        EXPECT_EQ(MessageBoxText(box), L"无法开始卸载，游戏没有被卸载。请重新运行卸载程序。");
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
        EXPECT_EQ(wizard->WaitForExit(60000), 0u);
    }
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
    EXPECT_TRUE(testing_support::KeyExists(uninstallEntry));
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(stats.Codes().empty());
    DeleteKeyTree(uninstallEntry);
}

struct LeavePage2Case {
    const char* name;
    POINT button;
    std::vector<std::string> codes;
};

class LeavePage2Test : public QuestionnaireFlowTest, public ::testing::WithParamInterface<LeavePage2Case> {};

TEST_P(LeavePage2Test, EndsTheProgramAndKeepsEverything) {
    auto wizard = OpenFirstExample();
    ASSERT_TRUE(wizard);
    wizard->Click(GetParam().button);
    // The close sequence waits for its report before the process ends.
    EXPECT_EQ(wizard->WaitForExit(60000), 0u);
    EXPECT_EQ(stats.Codes(), GetParam().codes);
    EXPECT_TRUE(testing_support::FileExists(workspace.Program()));
    EXPECT_TRUE(testing_support::FileExists(workspace.Game(L"Game.exe")));
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeavePage2Test,
                         ::testing::Values(LeavePage2Case{"CloseButtonReportsNothing", kCloseButton, {}},
                                           LeavePage2Case{"CancelReportsCancelled", kCancelOnPage2, {"12050000"}}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string ManyQuestions(int count) {
    std::string reply = R"({"active":true,"surveyId":9,"survey":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) reply += ",";
        reply += R"({"title":"Q)" + std::to_string(i) + R"(","options":["a","b","c","d","e"]})";
    }
    return reply + "]}";
}

// The peak working set of a running program; 0 when it cannot be read.
SIZE_T PeakWorkingSet(DWORD processId) {
    const base::unique_handle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    return process ? testing_support::PeakWorkingSet(process.get()) : 0;
}

// A survey server that streams a valid survey of 300 MB (its title): page 1
// goes on to page 3, the reply is fetched once, and the program's memory
// stays within a few megabytes of a run with a normal survey.
TEST_F(QuestionnaireFlowTest, ThreeHundredMegabyteReplyIsNoSurveyFetchedOnceAndNeverHeld) {
    constexpr SIZE_T kMegabyte = 1024 * 1024;
    // The yardstick: the same program with a normal survey, cancelled on
    // page 1 (which leaves the program and the game as they are).
    surveyServer.SetReply(HttpReply::Answer(200, kFirstExample));
    SIZE_T normalPeak = 0;
    {
        auto normal = Start();
        EXPECT_EQ(WaitForSurveyRead(*normal), Wizard::SurveyOutcome::kQuestionnaire);
        normalPeak = PeakWorkingSet(normal->ProcessId());
        normal->Click(kCancelOnPage1);
        ASSERT_EQ(normal->WaitForExit(60000), 0u);
    }
    ASSERT_NE(normalPeak, 0u);

    surveyServer.SetReply(HttpReply::Streamed(R"({"active":true,"surveyId":7,"survey":[{"title":")",
                                              300 * kMegabyte, 'T', R"(","options":["x"]}]})"));
    surveyServer.ClearRequests();
    auto wizard = Start();
    EXPECT_EQ(WaitForSurveyRead(*wizard), Wizard::SurveyOutcome::kNoQuestionnaire);
    const SIZE_T hugePeak = PeakWorkingSet(wizard->ProcessId());
    std::printf("peak working set of uninst.exe: %.1f MB with a normal survey, %.1f MB with a 300 MB reply\n",
                normalPeak / double(kMegabyte), hugePeak / double(kMegabyte));
    EXPECT_LT(hugePeak, normalPeak + 8 * kMegabyte);
    wizard->Click(kContinue);
    EXPECT_EQ(PageAfterContinue(*wizard), 3);
    EXPECT_EQ(surveyServer.RequestCount(), 1u);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["survey"].asString(), kTwentyZeros) << finished.infoText;
}

// The parser's table holds every unusable and odd reply; through the window
// go the three that lead to different pages: one that is no survey (page 3),
// more questions than the page has rows, and text that is not UTF-8 (both
// page 2, drawn from what the parser made of them).
struct HostileCase {
    const char* name;
    std::string reply;
    int page;  // where continue leads
};

class HostileReplyTest : public QuestionnaireFlowTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileReplyTest, NeitherCrashesNorHangsTheWizard) {
    surveyServer.SetReply(HttpReply::Answer(200, GetParam().reply));
    auto wizard = Start();
    EXPECT_EQ(WaitForSurveyRead(*wizard), GetParam().page == 2 ? Wizard::SurveyOutcome::kQuestionnaire
                                                                : Wizard::SurveyOutcome::kNoQuestionnaire);
    wizard->Click(kContinue);
    const int page = PageAfterContinue(*wizard);
    EXPECT_EQ(page, GetParam().page);
    if (page == 2) wizard->Click(kSubmit);
    const ReceivedEvent finished = Finish(*wizard);
    EXPECT_EQ(finished.info["survey"].asString(), kTwentyZeros) << finished.infoText;
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileReplyTest,
    ::testing::Values(
        HostileCase{"NotJson", "<html>no survey here</html>", 3},
        HostileCase{"AThousandQuestions", ManyQuestions(1000), 2},  // 48 KB, within the reply limit
        HostileCase{"InvalidUtf8",
                    "{\"active\":true,\"surveyId\":7,\"survey\":[{\"title\":\"\xff\xfe\xc3\",\"options\":[\"\x80\"]}]}",
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// The real program on a display of 150 % and 200 %: Wine's screen dpi is set
// for the program the test starts (and put back afterwards); the window must
// come up at the scaled size, draw each page at that scale (every button of
// the page where the kit's report puts it and as the kit paints it, page 3
// while the walk runs) and take the clicks at the scaled places of continue,
// a choice, submit and finish.
class DisplayScaleFlow : public QuestionnaireFlowTest, public ::testing::WithParamInterface<int> {
protected:
    int Dpi() const { return GetParam(); }
    // A place of the 100 % layout at the display's scale (rounded down, as
    // the kit rounds).
    int At(int layout) const { return layout * Dpi() / 96; }
    POINT At(POINT layout) const { return POINT{At(layout.x), At(layout.y)}; }
    RECT At(const RECT& layout) const {
        return RECT{At(layout.left), At(layout.top), At(layout.right), At(layout.bottom)};
    }

    // The window's client area as the screen shows it, moved to the
    // screen's corner: the test screen holds the window whole at 200 %.
    PagePicture Picture(const Wizard& wizard) const {
        ::SetWindowPos(wizard.Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_GE(::GetSystemMetrics(SM_CXSCREEN), At(800)) << "the window is not all on the screen";
        EXPECT_GE(::GetSystemMetrics(SM_CYSCREEN), At(495)) << "the window is not all on the screen";
        PagePicture picture;
        EXPECT_TRUE(picture.Take(wizard.Window()));
        return picture;
    }

    // Every button the kit's report shows on the page is where the report
    // puts it (device pixels) and drawn as the kit draws it at this scale:
    // the artwork of the scale's set and the text at the scale's font, not a
    // stretched 100 % picture with its soft edges.
    void ExpectButtonsAsTheKitDrawsThem(const PagePicture& picture, const KitPage& kit) const {
        SCOPED_TRACE("page " + std::to_string(kit.Page()));
        ASSERT_TRUE(kit.Ready());
        EXPECT_FALSE(kit.ShownButtons().empty());
        for (const KitPage::Control& button : kit.ShownButtons()) {
            EXPECT_GE(PercentAlike(picture, kit, button.device), 97) << button.name;
        }
    }

    // The share of the area's pixels that the window shows as the kit draws
    // them, within a rounding step of the screen's blending.
    static int PercentAlike(const PagePicture& picture, const KitPage& kit, const RECT& area) {
        int alike = 0, all = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                ++all;
                alike += Alike(picture.Pixel(x, y), kit.Pixel(x, y)) ? 1 : 0;
            }
        }
        return all > 0 ? alike * 100 / all : 0;
    }

    static bool Alike(DWORD shown, DWORD drawn) {
        if (shown == PagePicture::kOffPicture) return false;
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((shown >> shift) & 0xFF), b = static_cast<int>((drawn >> shift) & 0xFF);
            if (a - b > 8 || b - a > 8) return false;
        }
        return true;
    }

    // The kit's own layout and painting of a page at this scale.
    KitPage Kit(int page) const { return KitPage(workspace.Program(), page, Dpi()); }
};

// Mean brightness of the gold buttons is about 175, of the paper about 223
// (the same at every scale, the artwork being drawn for each).
constexpr int kGoldAtMost = 195;
constexpr int kPaperAtLeast = 210;

TEST_P(DisplayScaleFlow, TheWindowPagesAndClicksAreAtTheDisplaysScale) {
    const testing_support::ScopedScreenDpi screen(static_cast<DWORD>(Dpi()));
    ASSERT_TRUE(screen.IsSet());
    surveyServer.SetReply(HttpReply::Answer(200, kFirstExample));
    // Enough files that the walk is still going when page 3 is pictured.
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) testing_support::MakeFile(workspace.Game(L"f" + std::to_wstring(i) + L".dat"));
    const std::unique_ptr<Wizard> started = Start();
    ASSERT_TRUE(started && started->HasWindow());
    Wizard& wizard = *started;

    RECT bounds = {}, client = {};
    ::GetWindowRect(wizard.Window(), &bounds);
    ::GetClientRect(wizard.Window(), &client);
    EXPECT_EQ(bounds.right - bounds.left, At(800));
    EXPECT_EQ(bounds.bottom - bounds.top, At(495));
    EXPECT_EQ(client.right, At(800));
    EXPECT_EQ(client.bottom, At(495));

    // Page 1: the gold cancel button where the scale puts it, paper beside.
    {
        const PagePicture page = Picture(wizard);
        EXPECT_LT(page.MeanLuma(At(RECT{105, 245, 255, 275})), kGoldAtMost) << "cancel button not at the scaled place";
        EXPECT_GT(page.MeanLuma(At(RECT{40, 250, 90, 290})), kPaperAtLeast);
        ExpectButtonsAsTheKitDrawsThem(page, Kit(1));
    }

    // Continue, once the survey is in: page 2 with its one row.
    ASSERT_EQ(WaitForSurveyRead(wizard), Wizard::SurveyOutcome::kQuestionnaire);
    wizard.Click(At(kContinue));
    ASSERT_EQ(PageAfterContinue(wizard), 2) << "continue at the scaled place did not open page 2";
    {
        const PagePicture page = Picture(wizard);
        EXPECT_GT(page.InkCount(At(RECT{145, 177, 160, 205})), 0) << "no choice box for x at the scaled place";
        EXPECT_GT(page.InkCount(At(RECT{30, 177, 144, 205})), 0) << "no row title at the scaled place";
        EXPECT_EQ(page.InkCount(At(RECT{30, 209, 500, 303})), 0) << "rows 2 to 4 are drawn";
        // The edit window sits inside the field's inset at the scale.
        RECT edit = {};
        ::GetWindowRect(wizard.ReasonEdit(), &edit);
        ::MapWindowPoints(nullptr, wizard.Window(), reinterpret_cast<POINT*>(&edit), 2);
        const RECT expected = At(RECT{36, 341, 748, 399});
        EXPECT_EQ(edit.left, expected.left);
        EXPECT_EQ(edit.top, expected.top);
        EXPECT_EQ(edit.right, expected.right);
        EXPECT_EQ(edit.bottom, expected.bottom);
        ExpectButtonsAsTheKitDrawsThem(page, Kit(2));
    }

    // The second choice of row 1, then submit: the answer travels with the finish.
    wizard.Click(At(ChoicePoint(1, 2, 2)));
    wizard.Click(At(kSubmit));
    ASSERT_TRUE(wizard.WaitForPage(3, kEventWaitMs)) << "submit at the scaled place did not start the walk";
    {
        // Page 3 while the walk runs: the close button dim, the bar where the kit puts it.
        const PagePicture page = Picture(wizard);
        ASSERT_EQ(wizard.Page(), 3) << "the walk ended before page 3 was pictured";
        const KitPage kit = Kit(3);
        ASSERT_TRUE(kit.Ready());
        ExpectButtonsAsTheKitDrawsThem(page, kit);
        const RECT barPlace = kit.DeviceRect("UninstallProgressBar");
        const RECT barLayout = At(RECT{30, 435, 770, 455});
        EXPECT_TRUE(::EqualRect(&barPlace, &barLayout)) << "the bar is not at the scaled place";
        // The bar's rounded right end, which the fore image reaches only at
        // the very end of the walk, as the kit draws it at this scale.
        EXPECT_GE(PercentAlike(page, kit, RECT{At(755), barPlace.top, barPlace.right, barPlace.bottom}), 97)
            << "the bar's right end";
    }
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "the walk did not reach page 4";
    ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));
    {
        const PagePicture page = Picture(wizard);
        ExpectButtonsAsTheKitDrawsThem(page, Kit(4));
        EXPECT_LT(page.MeanLuma(At(RECT{340, 235, 460, 265})), kGoldAtMost) << "finish button not at the scaled place";
    }
    const std::vector<ReceivedEvent> events = stats.Events();
    const ReceivedEvent* finished = Find(events, "12060000");
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->info["survey"].asString(), "00000100000000000000") << finished->infoText;

    wizard.Click(At(kFinish));
    EXPECT_EQ(wizard.WaitForExit(60000), 0u) << "finish at the scaled place did not end the program";
}

// The page of programs in the way at the display's scale: its buttons where
// the kit's report puts them and drawn as the kit draws them, its back
// choice taken at its scaled place.
TEST_P(DisplayScaleFlow, ThePageOfProgramsInTheWayIsAtTheDisplaysScale) {
    const testing_support::ScopedScreenDpi screen(static_cast<DWORD>(Dpi()));
    ASSERT_TRUE(screen.IsSet());
    surveyServer.SetReply(HttpReply::Answer(200, R"({"active":false})"));
    const testing_support::StartedProcess holder =
        StartFileHolder(FileHolderExe(), workspace.Game(L"Game.exe"), L"polite exclusive");
    ASSERT_TRUE(holder.process);
    testing_support::EndsWithTheTest endsHolder{holder};
    const std::unique_ptr<Wizard> started = Start();
    ASSERT_TRUE(started && started->HasWindow());
    Wizard& wizard = *started;
    ASSERT_EQ(WaitForSurveyRead(wizard), Wizard::SurveyOutcome::kNoQuestionnaire);
    wizard.Click(At(kContinue));
    ASSERT_EQ(wizard.WaitForPageAfter(1, kEventWaitMs), kProgramsPage) << "no page of programs in the way";
    ExpectButtonsAsTheKitDrawsThem(Picture(wizard), Kit(kProgramsPage));
    ASSERT_TRUE(wizard.ClickAndWait(At(kBackFromPrograms)));
    EXPECT_EQ(wizard.Page(), 1) << "back at the scaled place did not lead to page 1";
    wizard.Click(At(kCancelOnPage1));
    EXPECT_EQ(wizard.WaitForExit(60000), 0u);
    EXPECT_EQ(stats.Codes(), std::vector<std::string>{"12050000"});
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayScaleFlow, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param * 100 / 96) + "Percent";
                         });

}  // namespace
