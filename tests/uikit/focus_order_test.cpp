// The keyboard's focus order on small layouts of its own: which controls
// are stops, in what order Tab and Shift+Tab walk them, and where the focus
// goes when a page is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uikit/skin_fixture.h"
#include "uikit/focus_order.h"
#include "uikit/paint_manager.h"

namespace {

using uikit::CControlUI;
using uikit::FocusDirection;

// Buttons, options and edits are stops by default, a label only when the
// layout says so; "notab" is a button the layout takes out of the order.
constexpr char kLayout[] = R"(<Window><VerticalLayout name="root">
    <HorizontalLayout name="bar" height="40">
        <Button name="a" text="A" width="40"/>
        <Button name="hidden" text="H" width="40" visible="false"/>
        <Button name="off" text="O" width="40" enabled="false"/>
        <Label name="caption" text="C" width="40"/>
        <Label name="stop" text="S" width="40" tabstop="true"/>
        <Control name="spacer" width="40"/>
    </HorizontalLayout>
    <VerticalLayout name="page" defaultfocus="second" height="200">
        <Option name="first" text="1" height="30"/>
        <Button name="second" text="2" height="30"/>
        <RichEdit name="edit" height="60"/>
        <Button name="notab" text="N" tabstop="false" height="30"/>
    </VerticalLayout>
    <VerticalLayout name="hiddenpage" visible="false" height="40">
        <Button name="inhidden" text="I" height="30"/>
    </VerticalLayout>
    <VerticalLayout name="plainpage" height="40">
        <Label name="onlytext" text="T" height="20"/>
        <Button name="plainbutton" text="P" height="20"/>
    </VerticalLayout>
    <VerticalLayout name="emptypage" height="10">
        <Label name="nothing" text="-" height="10"/>
    </VerticalLayout>
</VerticalLayout></Window>)";

// The framework makes a new fixture, and so a new tree, for each test. Controls hidden or disabled
// by one test therefore don't affect another.
class FocusOrderTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the helpers below can rely on a
    // root being there.
    void SetUp() override { ASSERT_TRUE(uikit_test::BuildAndLayOut(manager, kLayout, RECT{0, 0, 400, 400})); }
    CControlUI* Find(const wchar_t* name) { return manager.FindControl(name); }
    CControlUI& Root() { return *manager.GetRoot(); }
    // Null becomes a text, so that the tables can state "no control" as an expected value and a
    // failure prints something readable.
    std::wstring NameOf(const CControlUI* control) { return control != nullptr ? control->GetName() : L"(none)"; }
    // Reduces the order to names, which makes a failed comparison readable. The order is worked
    // out anew from the tree at each call.
    std::vector<std::wstring> Order() {
        std::vector<std::wstring> names;
        for (CControlUI* control : uikit::FocusOrder(Root())) names.push_back(control->GetName());
        return names;
    }

    // The pointers from Find and Root belong to this manager's tree and are valid no longer than
    // it is.
    uikit::CPaintManagerUI manager;
};

// Left out are the hidden and the disabled button, the plain labels, the spacer, "notab" and the
// button on the hidden page. That last one is itself visible: a hidden parent is enough to take it
// out.
TEST_F(FocusOrderTest, StopsAreTheShownEnabledActingControlsInLayoutOrder) {
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"a", L"stop", L"first", L"second", L"edit", L"plainbutton"}));
}

// Showing the page brings in "inhidden" without touching the button itself. Both "off" and
// "inhidden" appear at their place in the layout, not at the end of the order.
TEST_F(FocusOrderTest, HidingOrDisablingTakesAControlOutAndShowingOrEnablingPutsItBack) {
    Find(L"second")->SetVisible(false);
    Find(L"first")->SetEnabled(false);
    Find(L"hiddenpage")->SetVisible(true);
    Find(L"off")->SetEnabled(true);
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"a", L"off", L"stop", L"edit", L"inhidden", L"plainbutton"}));
}

struct StepCase {
    const char* behaviour;
    const wchar_t* from;  // nullptr: no control has the focus
    FocusDirection direction;
    const wchar_t* expected;
};

// The last three rows start from a control that is not in the order, so its place in the tree
// decides. "off" lies between "a" and "stop", so Tab goes to "stop"; "hidden" comes right after
// "a", so Shift+Tab goes back to "a".
const StepCase kSteps[] = {
    {"Tab goes to the next stop, over hidden, disabled and plain controls", L"a", FocusDirection::Forward, L"stop"},
    {"Tab from a label stop goes on into the page", L"stop", FocusDirection::Forward, L"first"},
    {"Tab over a button taken out of the order", L"edit", FocusDirection::Forward, L"plainbutton"},
    {"Tab from the last stop wraps to the first", L"plainbutton", FocusDirection::Forward, L"a"},
    {"Shift+Tab goes to the stop before", L"second", FocusDirection::Backward, L"first"},
    {"Shift+Tab from the first stop wraps to the last", L"a", FocusDirection::Backward, L"plainbutton"},
    {"Tab with no focus starts at the first stop", nullptr, FocusDirection::Forward, L"a"},
    {"Shift+Tab with no focus starts at the last stop", nullptr, FocusDirection::Backward, L"plainbutton"},
    {"from a control that cannot take the focus, Tab takes the next stop after its place", L"off",
     FocusDirection::Forward, L"stop"},
    {"from a control of a hidden page, Tab takes the next stop after its place", L"inhidden",
     FocusDirection::Forward, L"plainbutton"},
    {"from a hidden control, Shift+Tab takes the stop before its place", L"hidden", FocusDirection::Backward, L"a"},
};

TEST_F(FocusOrderTest, TabAndShiftTabWalkTheOrderAndWrapAround) {
    for (const StepCase& c : kSteps) {
        CControlUI* from = c.from != nullptr ? Find(c.from) : nullptr;
        // Each row passes its own starting control, so no row builds on the result of the one
        // before.
        EXPECT_EQ(NameOf(uikit::NextInFocusOrder(Root(), from, c.direction)), c.expected) << c.behaviour;
    }
}

TEST_F(FocusOrderTest, TheOnlyStopFollowsItselfAndATreeWithoutStopsHasNoFocus) {
    // Disables five of the six stops, which leaves "plainbutton" alone. Stepping from it in either
    // direction must wrap round to itself rather than give null.
    for (const wchar_t* name : {L"a", L"stop", L"first", L"second", L"edit"}) Find(name)->SetEnabled(false);
    EXPECT_EQ(NameOf(uikit::NextInFocusOrder(Root(), Find(L"plainbutton"), FocusDirection::Forward)), L"plainbutton");
    EXPECT_EQ(NameOf(uikit::NextInFocusOrder(Root(), Find(L"plainbutton"), FocusDirection::Backward)),
              L"plainbutton");
    // Now the order is empty. Null is the answer both without a start and from a disabled one, so
    // a caller must be ready for it.
    Find(L"plainbutton")->SetVisible(false);
    EXPECT_EQ(uikit::NextInFocusOrder(Root(), nullptr, FocusDirection::Forward), nullptr);
    EXPECT_EQ(uikit::NextInFocusOrder(Root(), Find(L"a"), FocusDirection::Backward), nullptr);
}

struct PageCase {
    const char* behaviour;
    const wchar_t* page;
    const wchar_t* disable;  // a control made unable to take the focus first, or nullptr
    const wchar_t* expected;
};

// The page's defaultfocus counts just while that control can take the focus. With "second"
// disabled the search falls back to "first", the first stop inside the page. The last row shows
// that the search does not leave the page: other pages have stops, and still no control is
// returned.
const PageCase kPages[] = {
    {"a page's named default takes the focus, not its first stop", L"page", nullptr, L"second"},
    {"a named default that cannot take the focus leaves it to the page's first stop", L"page", L"second", L"first"},
    {"without a named default the first stop of the page takes it", L"plainpage", nullptr, L"plainbutton"},
    {"a page without stops gives the focus to no control", L"emptypage", nullptr, L"(none)"},
};

TEST_F(FocusOrderTest, AShownPageGivesTheFocusToItsDefaultOrItsFirstStop) {
    for (const PageCase& c : kPages) {
        if (c.disable != nullptr) Find(c.disable)->SetEnabled(false);
        EXPECT_EQ(NameOf(uikit::PageFocusTarget(*Find(c.page))), c.expected) << c.behaviour;
        // The rows share one tree, so the control is enabled again. Otherwise the result of a
        // later row on the same page would depend on the order of the table.
        if (c.disable != nullptr) Find(c.disable)->SetEnabled(true);
    }
}

}  // namespace
