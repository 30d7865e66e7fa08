// Where the layout engine puts controls: the rules on small layouts, then
// the named controls of the shipped wizard layouts.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "tests/uikit/skin_fixture.h"
#include "uikit/button.h"
#include "uikit/dialog_builder.h"
#include "uikit/progress.h"
#include "wizard/programs_page.h"

namespace {

using uikit::CControlUI;
using uikit::CPaintManagerUI;

// Builds layout text into a manager without a window and lays it out.
struct Built {
    CPaintManagerUI manager;
    // Builds the tree from the text and lays it out once, in a 300 by 100 area unless the caller
    // gives another; the numbers in kLayoutCases rest on that default. On false nothing has been
    // laid out, so positions mean nothing.
    bool Build(const char* xml, RECT area = {0, 0, 300, 100}) {
        uikit::CDialogBuilder builder;
        if (!manager.AttachDialog(builder.CreateFromText(xml, nullptr, &manager))) return false;
        uikit_test::LayOut(manager, area);
        return true;
    }
    // An unknown name gives -1 on all four sides, which no expected rectangle here uses, so a
    // misspelt name fails the comparison instead of following a null pointer.
    RECT Pos(const wchar_t* name) {
        CControlUI* control = manager.FindControl(name);
        return control != nullptr ? control->GetPos() : RECT{-1, -1, -1, -1};
    }
};

// One row: the layout text, the control to look up and where it must be after a single layout. The
// behaviour text only labels a failure.
struct LayoutCase {
    const char* behaviour;
    const char* xml;
    const wchar_t* name;
    RECT expected;
};

// The expected numbers follow from the 300 by 100 default area. Last shared child: 300 - 1 leaves
// 299 for two, 149 each, so c starts at 1 + 149 = 150 and gets 150. Minwidth: 250 leaves 50, 25
// each, but b holds 60 and ends at 310, outside the area. Padding reads left, top, right, bottom,
// so b starts at 10 + 50 + 20 = 80. Height after pos: the bottom is 30 + 110 = 140, not the 110 in
// pos.
const LayoutCase kLayoutCases[] = {
    {"unsized children share the width equally",
     "<Window><HorizontalLayout><Control name='a'/><Control name='b'/><Control name='c'/></HorizontalLayout></Window>",
     L"b", {100, 0, 200, 100}},
    {"fixed widths first, the rest shared",
     "<Window><HorizontalLayout><Control name='a' width='100'/><Control name='b'/><Control name='c'/>"
     "</HorizontalLayout></Window>",
     L"c", {200, 0, 300, 100}},
    {"the last shared child takes what the division leaves",
     "<Window><HorizontalLayout><Control width='1'/><Control/><Control name='c'/></HorizontalLayout></Window>",
     L"c", {150, 0, 300, 100}},
    {"a hidden child takes no space",
     "<Window><HorizontalLayout><Control name='a'/><Control name='b' visible='false'/><Control name='c'/>"
     "</HorizontalLayout></Window>",
     L"c", {150, 0, 300, 100}},
    {"minwidth holds against sharing",
     "<Window><HorizontalLayout><Control name='a' width='250'/><Control name='b' minwidth='60'/>"
     "<Control name='c'/></HorizontalLayout></Window>",
     L"b", {250, 0, 310, 100}},
    {"padding moves a child and takes space",
     "<Window><HorizontalLayout><Control name='a' width='50' height='20' padding='10,5,20,0'/>"
     "<Control name='b'/></HorizontalLayout></Window>",
     L"b", {80, 0, 300, 100}},
    {"padding top moves down in a row",
     "<Window><HorizontalLayout><Control name='a' width='50' height='20' padding='10,5,20,0'/>"
     "</HorizontalLayout></Window>",
     L"a", {10, 5, 60, 25}},
    {"inset shrinks the content area",
     "<Window><VerticalLayout inset='30,10,30,10'><Control name='a' height='20'/><Control name='b'/>"
     "</VerticalLayout></Window>",
     L"b", {30, 30, 270, 90}},
    {"a floating child sits at pos relative to its parent",
     "<Window><VerticalLayout inset='30,30,30,30'><Control name='a'/><VerticalLayout float='true' "
     "pos='0,35,100,60'><Control name='f'/></VerticalLayout></VerticalLayout></Window>",
     L"f", {0, 35, 100, 60}},
    {"a floating child leaves its siblings the whole space",
     "<Window><HorizontalLayout><Control name='a'/><Control float='true' pos='0,0,10,10'/></HorizontalLayout>"
     "</Window>",
     L"a", {0, 0, 300, 100}},
    {"width and height after pos win",
     "<Window><Container><Control name='a' float='true' pos='30,30,770,110' width='740' height='110'/>"
     "</Container></Window>",
     L"a", {30, 30, 770, 140}},
    {"a container stretches its children over its inner area",
     "<Window><Container inset='5,5,5,5'><Control name='a' width='20' height='20'/></Container></Window>",
     L"a", {5, 5, 295, 95}},
    {"a fixed size larger than the space stays as asked",
     "<Window><VerticalLayout><Control height='80'/><Control name='b' height='50'/></VerticalLayout></Window>",
     L"b", {0, 80, 300, 130}},
};

TEST(Layout, RulesOnSmallLayouts) {
    for (const auto& c : kLayoutCases) {
        // A new manager for each row, because the rows reuse the names a, b and c and must not see
        // each other's tree.
        Built built;
        // A text that does not build ends the whole test, while a wrong position below is reported
        // and the remaining rows still run.
        ASSERT_TRUE(built.Build(c.xml)) << c.behaviour;
        EXPECT_EQ(built.Pos(c.name), c.expected) << c.behaviour;
    }
}

// While b is hidden, a has all 300 pixels; once b is shown they get 150 each. The same tree is
// laid out twice, so this also covers positions left from an earlier layout.
TEST(Layout, ShowingAHiddenChildGivesItSpaceAgain) {
    Built built;
    ASSERT_TRUE(built.Build("<Window><HorizontalLayout><Control name='a'/><Control name='b' visible='false'/>"
                            "</HorizontalLayout></Window>"));
    EXPECT_EQ(built.Pos(L"a"), (RECT{0, 0, 300, 100}));
    built.manager.FindControl(L"b")->SetVisible(true);
    // Positions are read only after a new layout in the same area, so the change in a comes from
    // b's visibility alone.
    uikit_test::LayOut(built.manager, RECT{0, 0, 300, 100});
    EXPECT_EQ(built.Pos(L"a"), (RECT{0, 0, 150, 100}));
    EXPECT_EQ(built.Pos(L"b"), (RECT{150, 0, 300, 100}));
}

// The wizard's frame with every page, laid out in its 800 x 495 window.
class ShippedLayout : public ::testing::Test {
protected:
    // The skin has to be in place before the builder runs, since the frame is created by file name
    // and not from text. A fatal failure here keeps the test body from running on an empty
    // manager.
    void SetUp() override {
        uikit_test::UseShippedSkin();
        uikit::CDialogBuilder builder;
        ASSERT_TRUE(manager.AttachDialog(builder.Create(L"UninstallFrame.xml", nullptr, &manager)))
            << builder.GetLastError();
    }
    // Chooses the page first and lays out afterwards, so that the positions belong to that page.
    // Tests call this before they read any position, and again after anything that changes which
    // controls are shown.
    void Show(int page) {
        wizard::ShowWizardPage(manager, page);
        uikit_test::LayOut(manager, RECT{0, 0, 800, 495});
    }
    // Unlike Built::Pos, a missing control is reported here by name as well. The name is narrowed
    // character by character for the message, which keeps only ASCII names readable.
    RECT Pos(const std::wstring& name) {
        CControlUI* control = manager.FindControl(name);
        EXPECT_NE(control, nullptr) << "no control " << std::string(name.begin(), name.end());
        return control != nullptr ? control->GetPos() : RECT{-1, -1, -1, -1};
    }
    void HideEmptyGameLinks() { wizard::HideEmptyGameLinks(manager); }
    CPaintManagerUI manager;
};

// Needs no Show: these values are there as soon as the tree is attached. The caption's 110 is also
// where the pages begin, as the page one test expects.
TEST_F(ShippedLayout, WindowElementConfiguresTheManager) {
    EXPECT_EQ(manager.GetCaptionRect(), (RECT{0, 0, 0, 110}));
    EXPECT_EQ(manager.GetInitSize().cx, 800);
    EXPECT_EQ(manager.GetInitSize().cy, 495);
    EXPECT_EQ(manager.GetMinInfo().cx, 800);
    EXPECT_EQ(manager.GetMaxInfo().cy, 495);
    EXPECT_EQ(manager.GetRoundCorner().cx, 0);
    EXPECT_EQ(manager.GetFontCount(), 9);
    EXPECT_NE(manager.GetDefaultAttributeList(L"VScrollBar").find(L"thumbnormalimage"), std::wstring::npos);
}

// Both buttons are 35 pixels square with 10 between them, and 40 remain to the right edge of the
// window: 760 + 40 = 800.
TEST_F(ShippedLayout, CaptionBandButtons) {
    Show(1);
    EXPECT_EQ(Pos(L"UninstallLogo"), (RECT{30, 30, 211, 131}));
    EXPECT_EQ(Pos(L"UninstallBtnMin"), (RECT{680, 30, 715, 65}));
    EXPECT_EQ(Pos(L"UninstallBtnClose"), (RECT{725, 30, 760, 65}));
    EXPECT_EQ(manager.FindControl(L"UninstallBtnMin")->GetToolTip(), L"最小化");
    EXPECT_EQ(manager.FindControl(L"UninstallBtnClose")->GetToolTip(), L"关闭");
}

TEST_F(ShippedLayout, PageOneButtons) {
    Show(1);
    // The page fills the window below the caption band, from 110 down to 495. The rectangles under
    // it are in window coordinates too, not relative to the page.
    EXPECT_EQ(Pos(L"Uninstall_Step_01"), (RECT{0, 110, 800, 495}));
    EXPECT_EQ(Pos(L"CloseUnistall01"), (RECT{95, 239, 265, 281}));
    EXPECT_EQ(Pos(L"UninstallNextStep"), (RECT{285, 239, 385, 281}));
    EXPECT_EQ(Pos(L"Title"), (RECT{95, 160, 695, 220}));
    EXPECT_EQ(manager.FindControl(L"Title")->GetText(), L"送君归去愁不尽，重聚何时？");
}

// Walks the grid by computed names, so the names in the layout must keep the row-column form, such
// as 2-3 for the third option of the second row.
TEST_F(ShippedLayout, PageTwoSixteenOptionsInFourRows) {
    Show(2);
    // The label ends at 145, which leaves 770 - 145 = 625 for four options: 156 each, and the last
    // one gets 157 because it takes the remainder.
    const LONG lefts[] = {145, 301, 457, 613};
    const LONG rights[] = {301, 457, 613, 770};
    for (int row = 1; row <= 4; ++row) {
        // Rows follow each other without a gap, 32 pixels each: row 4 starts at 175 + 96 = 271 and
        // ends at 303.
        const LONG top = 175 + 32 * (row - 1);
        EXPECT_EQ(Pos(L"Questionnaire" + std::to_wstring(row)), (RECT{30, top, 770, top + 32}));
        EXPECT_EQ(Pos(L"surveyType" + std::to_wstring(row)), (RECT{30, top, 145, top + 32}));
        for (int column = 1; column <= 4; ++column) {
            const std::wstring name = std::to_wstring(row) + L"-" + std::to_wstring(column);
            EXPECT_EQ(Pos(name), (RECT{lefts[column - 1], top, rights[column - 1], top + 32}));
            // The cast gives null for a control of another class as well as for a missing one, so
            // the assert below covers both.
            auto* option = dynamic_cast<uikit::COptionUI*>(manager.FindControl(name));
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->GetToolTip(), name);
            EXPECT_FALSE(option->IsSelected());
        }
    }
    EXPECT_EQ(Pos(L"OtherReason"), (RECT{30, 335, 770, 405}));
    EXPECT_EQ(Pos(L"CloseUnistall02"), (RECT{480, 424, 650, 466}));
    EXPECT_EQ(Pos(L"BeginUnistall"), (RECT{670, 424, 770, 466}));
}

TEST_F(ShippedLayout, PageThreeProgressBar) {
    Show(3);
    EXPECT_EQ(Pos(L"UninstallProgressBar"), (RECT{30, 435, 770, 455}));
    EXPECT_EQ(Pos(L"UninstallPercentText"), (RECT{90, 405, 770, 435}));
    auto* bar = dynamic_cast<uikit::CProgressUI*>(manager.FindControl(L"UninstallProgressBar"));
    ASSERT_NE(bar, nullptr);
    // Nothing has set a value yet, so 20 comes from the layout itself.
    EXPECT_EQ(bar->GetValue(), 20);
    // The bar is 770 - 30 = 740 wide; 20 percent of that is 148, so the filled part ends at 30 +
    // 148 = 178.
    EXPECT_EQ(bar->ForeRect(), (RECT{30, 435, 178, 455}));
    // A value above the range is held at 100 rather than stored as given.
    bar->SetValue(250);
    EXPECT_EQ(bar->GetValue(), 100);
}

TEST_F(ShippedLayout, PageFourGameButtonsWithEmptyLinkHidden) {
    // Hiding comes before Show, so the one layout already sees three games.
    HideEmptyGameLinks();
    Show(4);
    EXPECT_EQ(Pos(L"UnistallFinished"), (RECT{275, 200, 525, 300}));
    EXPECT_EQ(Pos(L"Game01"), (RECT{95, 380, 255, 470}));
    EXPECT_EQ(Pos(L"Game02"), (RECT{320, 380, 480, 470}));
    EXPECT_EQ(Pos(L"Game03"), (RECT{545, 380, 705, 470}));
    // The button and the control that goes with it must both be hidden; if only the button went,
    // the other could still take up width in the row.
    EXPECT_FALSE(manager.FindControl(L"Game04")->IsShown());
    EXPECT_FALSE(manager.FindControl(L"Game04Control")->IsShown());
    for (const wchar_t* game : {L"Game01", L"Game02", L"Game03"}) {
        EXPECT_FALSE(manager.FindControl(game)->GetUserData().empty()) << game;
    }
}

TEST_F(ShippedLayout, PageFourHiddenGameTakesNoSpace) {
    Show(4);
    // Taken before the fourth game is hidden; the rectangle is a copy, so the second layout does
    // not change it.
    const RECT withFour = Pos(L"Game01");
    HideEmptyGameLinks();
    Show(4);
    const RECT withThree = Pos(L"Game01");
    // Five spacers share 100 pixels with four games, four share 260 with three.
    EXPECT_EQ(withFour, (RECT{50, 380, 210, 470}));
    // The row runs from 30 to 770 and each game is 160 wide. Four leave 740 - 640 = 100, a spacer
    // is 20 and Game01 starts at 30 + 20 = 50; three leave 260, a spacer is 65 and it starts at
    // 95.
    EXPECT_EQ(withThree, (RECT{95, 380, 255, 470}));
}

// Checks all four pages after every change, so a page that stays shown when the next one comes is
// caught as well as one that never appears.
TEST_F(ShippedLayout, ExactlyTheRequestedPageIsShown) {
    for (int page = 1; page <= 4; ++page) {
        Show(page);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(manager.FindControl(L"Uninstall_Step_0" + std::to_wstring(k))->IsShown(), k == page);
        }
    }
}

struct ClassCase {
    const wchar_t* name;
    const wchar_t* className;
};

// Looks controls up without a Show, as the class does not depend on page or position. The strings
// are compared exactly.
TEST_F(ShippedLayout, ControlsReportTheirClass) {
    const ClassCase cases[] = {
        {L"Container", L"ContainerUI"},          {L"UninstallLogo", L"ButtonUI"},
        {L"Uninstall_Step_01", L"ChildLayoutUI"}, {L"Step01", L"VerticalLayoutUI"},
        {L"Questionnaire1", L"HorizontalLayoutUI"}, {L"1-1", L"OptionUI"},
        {L"surveyType1", L"LabelUI"},            {L"OtherReason", L"RichEditUI"},
        {L"UninstallPercentText", L"TextUI"},    {L"UninstallProgressBar", L"ProgressUI"},
        {L"Game01Control", L"ControlUI"},
    };
    for (const auto& c : cases) {
        CControlUI* control = manager.FindControl(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->GetClass(), c.className);
    }
}

}  // namespace

// The page of programs in the way: four lines, the rest counted, each
// line's end button only when asked for, and its three choices where the
// wizard's end-to-end tests click them.
TEST_F(ShippedLayout, ProgramsPageListsFourProgramsCountsTheRestAndKeepsItsChoicesInPlace) {
    const std::vector<std::wstring> six = {L"A", L"B", L"C", L"D", L"E", L"F"};
    // The list is filled before Show, so the layout that follows already has the right lines,
    // buttons and count.
    wizard::ShowPrograms(manager, six, wizard::EndButtons::Shown);
    Show(wizard::kProgramsPageNumber);
    EXPECT_FALSE(manager.FindControl(L"Uninstall_Step_01")->IsVisible());
    for (std::size_t line = 1; line <= wizard::kProgramLines; ++line) {
        EXPECT_TRUE(manager.FindControl(wizard::ProgramLineName(line))->IsShown()) << line;
        // Lines are numbered from 1 and the vector from 0, hence line - 1.
        EXPECT_EQ(manager.FindControl(wizard::ProgramNameLabel(line))->GetText(), six[line - 1]);
        EXPECT_TRUE(manager.FindControl(wizard::EndProgramButton(line))->IsShown()) << line;
    }
    // This pointer is used again after the second ShowPrograms, so the test relies on that call
    // changing the existing controls and not replacing them.
    CControlUI* more = manager.FindControl(wizard::kMoreProgramsText);
    EXPECT_TRUE(more->IsShown());
    // Six names on four lines leave 6 - 4 = 2 for the count.
    EXPECT_EQ(more->GetText(), L"还有 2 个程序");
    EXPECT_EQ(Pos(L"InTheWayEnd1"), (RECT{633, 211, 705, 237}));
    EXPECT_EQ(Pos(wizard::kCloseProgramsButton), (RECT{95, 425, 295, 465}));
    EXPECT_EQ(Pos(wizard::kGoOnWithProgramsButton), (RECT{311, 425, 491, 465}));
    EXPECT_EQ(Pos(wizard::kBackFromProgramsButton), (RECT{507, 425, 603, 465}));

    // Going from six programs to one checks that lines, end buttons and the count from the longer
    // list are taken away again.
    wizard::ShowPrograms(manager, {L"A"}, wizard::EndButtons::Hidden);
    Show(wizard::kProgramsPageNumber);
    EXPECT_TRUE(manager.FindControl(wizard::ProgramLineName(1))->IsShown());
    EXPECT_FALSE(manager.FindControl(wizard::EndProgramButton(1))->IsShown());
    for (std::size_t line = 2; line <= wizard::kProgramLines; ++line) {
        EXPECT_FALSE(manager.FindControl(wizard::ProgramLineName(line))->IsShown()) << line;
    }
    EXPECT_FALSE(more->IsShown());
    // The same rectangle as with six programs: hiding three lines and the count must not pull the
    // choices upwards.
    EXPECT_EQ(Pos(wizard::kCloseProgramsButton), (RECT{95, 425, 295, 465})) << "the choices moved with the list";
}
