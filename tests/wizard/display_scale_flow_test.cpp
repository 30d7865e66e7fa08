// The real program on a display of 150 % and 200 %: Wine's screen dpi is
// set for the programs started by the test (and put back afterwards); the
// window must come up at the scaled size, draw each page at that scale and
// take the clicks at the scaled places of continue, a choice, submit and
// finish.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/screen_dpi.h"
#include "tests/wizard/page_picture.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::HttpReply;

constexpr DWORD kEventWaitMs = 60000;
constexpr char kOneQuestion[] = R"({"active":true,"surveyId":9,"survey":[{"title":"A","options":["x","y"]}]})";

class DisplayScaleFlow : public ::testing::TestWithParam<int> {
protected:
    StatsServer stats;
    testing_support::HttpTestServer surveyServer;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override {
        ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error());
        config.surveyUrl = base::FromUtf8(surveyServer.Url("/survey/"));
        engine_test::MakeFile(workspace.Game(L"Game.exe"));
    }

    int Dpi() const { return GetParam(); }
    // A place of the 100 % layout at the display's scale (rounded down, as
    // the kit rounds).
    int At(int layout) const { return layout * Dpi() / 96; }
    POINT At(POINT layout) const { return POINT{At(layout.x), At(layout.y)}; }
    RECT At(const RECT& layout) const {
        return RECT{At(layout.left), At(layout.top), At(layout.right), At(layout.bottom)};
    }

    // The window's client area as the screen shows it. The window is moved
    // to the screen's corner first: at 150 % and 200 % it is larger than the
    // test's 1024 x 768 screen, and only what lies on the screen can be read
    // back, so every place looked at lies above and left of 512,384 of the
    // 100 % layout.
    PagePicture Picture(const Wizard& wizard) const {
        ::SetWindowPos(wizard.Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_GE(::GetSystemMetrics(SM_CXSCREEN), At(512)) << "the places looked at are not all on the screen";
        EXPECT_GE(::GetSystemMetrics(SM_CYSCREEN), At(384)) << "the places looked at are not all on the screen";
        PagePicture picture;
        EXPECT_TRUE(picture.Take(wizard.Window()));
        return picture;
    }
};

// Mean brightness of the gold buttons is about 175, of the paper about 223
// (the same at every scale, the artwork being drawn for each).
constexpr int kGoldAtMost = 195;
constexpr int kPaperAtLeast = 210;

TEST_P(DisplayScaleFlow, TheWindowPagesAndClicksAreAtTheDisplaysScale) {
    const testing_support::ScopedScreenDpi screen(static_cast<DWORD>(Dpi()));
    ASSERT_TRUE(screen.IsSet());
    surveyServer.SetReply(HttpReply::Answer(200, kOneQuestion));
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());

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
    }

    // Continue, once the survey is in: page 2 with its one row.
    ASSERT_TRUE(surveyServer.WaitForRequests(1, 30000));
    ASSERT_EQ(wizard.WaitForSurveyOutcome(60000), Wizard::SurveyOutcome::kQuestionnaire);
    wizard.Click(At(kContinue));
    ASSERT_EQ(wizard.WaitForPageAfter(1, 30000), 2) << "continue at the scaled place did not open page 2";
    ASSERT_TRUE(wizard.OnQuestionnairePage());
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
    }

    // The second choice of row 1, then submit: the answer travels with the finish.
    wizard.Click(At(ChoicePoint(1, 2, 2)));
    wizard.Click(At(kSubmit));
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "submit at the scaled place did not start";
    {
        const PagePicture page = Picture(wizard);
        EXPECT_LT(page.MeanLuma(At(RECT{340, 235, 460, 265})), kGoldAtMost) << "finish button not at the scaled place";
    }
    const std::vector<ReceivedEvent> events = stats.Events();
    bool sawFinish = false;
    for (const ReceivedEvent& event : events) {
        if (event.code != "12060000") continue;
        sawFinish = true;
        EXPECT_EQ(event.info["survey"].asString(), "00000100000000000000") << event.infoText;
    }
    EXPECT_TRUE(sawFinish);

    wizard.Click(At(kFinish));
    EXPECT_EQ(wizard.WaitForExit(60000), 0u) << "finish at the scaled place did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayScaleFlow, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param * 100 / 96) + "Percent";
                         });

}  // namespace
