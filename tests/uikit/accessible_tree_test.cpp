// What a screen reader sees of a kit window: the items of a small layout of
// its own (roles, names, values, states), then the window's IAccessible
// object as a reader gets it (AccessibleObjectFromWindow) with focus,
// locations, hit test, default actions and the WinEvents the kit raises.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <utility>
#include <vector>

#include "base/com_ptr.h"
#include "tests/support/key_input.h"
#include "tests/uikit/skin_fixture.h"
#include "tests/uikit/small_window.h"
#include "uikit/accessible_items.h"
#include "uikit/button.h"
#include "uikit/dpi_scale.h"
#include "uikit/progress.h"
#include "tests/support/accessible_child.h"

namespace {

using testing_support::AccessibleChild;

using testing_support::PumpUntil;
using uikit::CControlUI;

constexpr char kLayout[] = R"(<Window size="400,300"><VerticalLayout name="root">
    <HorizontalLayout name="row" height="40">
        <Button name="labelled" text="Go" tooltip="Go tip" width="60"/>
        <Button name="tipped" tooltip="Close it" width="60"/>
        <Button name="imaged" text="End" tooltip="End tip" accessiblename="Finish" width="60"/>
        <Button name="gone" text="Gone" visible="false" width="60"/>
        <Button name="off" text="Off" enabled="false" width="60"/>
        <Option name="choice" text="Slow game" tooltip="1-1" width="60"/>
    </HorizontalLayout>
    <Label name="title" text="Why?" height="20"/>
    <Label name="blank" height="20"/>
    <Text name="percent" text="40%" height="20"/>
    <Control name="spacer" height="10"/>
    <Progress name="bar" min="0" max="200" value="80" height="20"/>
    <RichEdit name="reason" height="60"/>
    <VerticalLayout name="hiddenbox" visible="false">
        <Button name="inside" text="Inside" height="20"/>
    </VerticalLayout>
</VerticalLayout></Window>)";

// Shown and seen, in layout order: their child numbers are 1..9.
const std::vector<std::wstring> kSeen = {L"labelled", L"tipped", L"imaged", L"off",
                                         L"choice",   L"title",  L"percent", L"bar", L"reason"};

struct ItemCase {
    const char* behaviour;
    const wchar_t* control;
    LONG role;
    const wchar_t* name;
    const wchar_t* value;
    LONG state;
};

constexpr LONG kFocusable = STATE_SYSTEM_FOCUSABLE;
const ItemCase kItems[] = {
    {"a button is named by its text first", L"labelled", ROLE_SYSTEM_PUSHBUTTON, L"Go", L"", kFocusable},
    {"a button without text is named by its tooltip", L"tipped", ROLE_SYSTEM_PUSHBUTTON, L"Close it", L"",
     kFocusable},
    {"a name for screen readers alone comes before text and tooltip", L"imaged", ROLE_SYSTEM_PUSHBUTTON, L"Finish",
     L"", kFocusable},
    {"a disabled button is unavailable and not focusable", L"off", ROLE_SYSTEM_PUSHBUTTON, L"Off", L"",
     STATE_SYSTEM_UNAVAILABLE},
    {"an option is a check button named by its text", L"choice", ROLE_SYSTEM_CHECKBUTTON, L"Slow game", L"",
     kFocusable},
    {"a label is static text", L"title", ROLE_SYSTEM_STATICTEXT, L"Why?", L"", STATE_SYSTEM_READONLY},
    {"a text is static text", L"percent", ROLE_SYSTEM_STATICTEXT, L"40%", L"", STATE_SYSTEM_READONLY},
    {"a progress bar reads its value as a percentage of its range", L"bar", ROLE_SYSTEM_PROGRESSBAR, L"", L"40%",
     STATE_SYSTEM_READONLY},
    {"an edit is text", L"reason", ROLE_SYSTEM_TEXT, L"", L"", kFocusable},
};

class AccessibleItemsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(uikit_test::BuildAndLayOut(manager, kLayout, RECT{0, 0, 400, 300})); }
    CControlUI* Find(const wchar_t* name) { return manager.FindControl(name); }
    uikit::CPaintManagerUI manager;
};

TEST_F(AccessibleItemsTest, EachKindOfControlHasItsRoleNameValueAndState) {
    for (const ItemCase& c : kItems) {
        const std::optional<uikit::AccessibleItem> item = uikit::DescribeAccessible(*Find(c.control), nullptr);
        ASSERT_TRUE(item.has_value()) << c.behaviour;
        EXPECT_EQ(item->role, c.role) << c.behaviour;
        EXPECT_EQ(item->name, c.name) << c.behaviour;
        EXPECT_EQ(item->value, c.value) << c.behaviour;
        EXPECT_EQ(item->state, c.state) << c.behaviour;
    }
}

TEST_F(AccessibleItemsTest, ContainersSpacersAndEmptyLabelsAreNotSeen) {
    for (const wchar_t* name : {L"root", L"row", L"blank", L"spacer", L"hiddenbox"}) {
        EXPECT_FALSE(uikit::DescribeAccessible(*Find(name), nullptr).has_value()) << name;
    }
}

TEST_F(AccessibleItemsTest, TheSeenControlsAreTheShownOnesInLayoutOrder) {
    std::vector<std::wstring> names;
    for (CControlUI* control : uikit::AccessibleControls(*manager.GetRoot())) names.push_back(control->GetName());
    EXPECT_EQ(names, kSeen);
    EXPECT_EQ(uikit::AccessibleChildId(*manager.GetRoot(), Find(L"choice")), 5);
    EXPECT_EQ(uikit::AccessibleChildId(*manager.GetRoot(), Find(L"gone")), 0);
    EXPECT_EQ(uikit::AccessibleChildId(*manager.GetRoot(), Find(L"inside")), 0);
    Find(L"hiddenbox")->SetVisible(true);
    EXPECT_EQ(uikit::AccessibleChildId(*manager.GetRoot(), Find(L"inside")), 10);
}

TEST_F(AccessibleItemsTest, StatesFollowFocusSelectionAndPressing) {
    auto* option = dynamic_cast<uikit::COptionUI*>(Find(L"choice"));
    option->Selected(true);
    EXPECT_EQ(uikit::DescribeAccessible(*option, option)->state,
              kFocusable | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_CHECKED);
    EXPECT_EQ(uikit::DescribeAccessible(*option, nullptr)->defaultAction, L"Uncheck");
    option->Selected(false);
    EXPECT_EQ(uikit::DescribeAccessible(*option, nullptr)->defaultAction, L"Check");
    auto* button = dynamic_cast<uikit::CButtonUI*>(Find(L"labelled"));
    button->SetKeyPressed(true);
    EXPECT_EQ(uikit::DescribeAccessible(*button, nullptr)->state, kFocusable | STATE_SYSTEM_PRESSED);
    button->SetKeyPressed(false);
    EXPECT_EQ(uikit::DescribeAccessible(*button, nullptr)->defaultAction, L"Press");
}

TEST(ProgressValueText, IsThePercentageOfTheRangeClampedToIt) {
    const struct {
        int value, minimum, maximum;
        const wchar_t* expected;
    } cases[] = {{20, 0, 100, L"20%"}, {0, 0, 100, L"0%"},   {100, 0, 100, L"100%"}, {50, 0, 200, L"25%"},
                 {15, 10, 20, L"50%"}, {-5, 0, 100, L"0%"}, {150, 0, 100, L"100%"}, {5, 7, 7, L"0%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(uikit::ProgressValueText(c.value, c.minimum, c.maximum), c.expected)
            << c.value << " of " << c.minimum << ".." << c.maximum;
    }
}

// WinEvents of this process, as an out-of-context hook receives them.
std::vector<std::pair<DWORD, LONG>>* g_events = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD, DWORD) {
    if (g_events != nullptr && object == OBJID_CLIENT) g_events->emplace_back(event, child);
}

class AccessibleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(com.succeeded());
        ASSERT_TRUE(window.Open(kLayout));
        ASSERT_HRESULT_SUCCEEDED(::AccessibleObjectFromWindow(window.Hwnd(), static_cast<DWORD>(OBJID_CLIENT),
                                                              IID_IAccessible, object.putVoid()));
        g_events = &events;
        hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &RecordEvent,
                                 ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    void TearDown() override {
        if (hook != nullptr) ::UnhookWinEvent(hook);
        g_events = nullptr;
    }
    std::wstring Name(LONG id) {
        base::ScopedBstr name;
        if (FAILED(object->get_accName(AccessibleChild(id), name.put())) || !name) return L"";
        return name.text();
    }
    LONG Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), LONG id) {
        base::ScopedVariant result;
        if (FAILED((object.get()->*get)(AccessibleChild(id), result.put())) || result->vt != VT_I4) return -1;
        return result->lVal;
    }
    LONG Role(LONG id) { return Long(&IAccessible::get_accRole, id); }
    LONG State(LONG id) { return Long(&IAccessible::get_accState, id); }
    LONG FocusedChild() {
        base::ScopedVariant focus;
        if (FAILED(object->get_accFocus(focus.put()))) return -1;
        return focus->vt == VT_I4 ? focus->lVal : (focus->vt == VT_DISPATCH ? -2 : -1);
    }
    bool HasEvent(DWORD event, LONG child) {
        return PumpUntil([&] {
            for (const auto& [e, c] : events) {
                if (e == event && c == child) return true;
            }
            return false;
        }, 5000);
    }

    // Each seen control's location is its layout rectangle at the scale, on
    // the screen, and a hit in its middle finds it (the edit as its own object).
    void ExpectLocationsAndHitsAt(const uikit::DpiScale& scale) {
        window.Manager().UpdateLayout();
        for (LONG id = 1; id <= static_cast<LONG>(kSeen.size()); ++id) {
            uikit::CControlUI* control = window.Find(kSeen[static_cast<size_t>(id) - 1].c_str());
            RECT expected = scale.Scale(control->GetLayoutPos());
            EXPECT_EQ(expected, control->GetPos()) << id;
            ::MapWindowPoints(window.Hwnd(), nullptr, reinterpret_cast<POINT*>(&expected), 2);
            long left = 0, top = 0, width = 0, height = 0;
            ASSERT_HRESULT_SUCCEEDED(object->accLocation(&left, &top, &width, &height, AccessibleChild(id)));
            EXPECT_EQ((RECT{left, top, left + width, top + height}), expected) << id;

            base::ScopedVariant hit;
            ASSERT_EQ(object->accHitTest(left + width / 2, top + height / 2, hit.put()), S_OK) << id;
            if (id == 9) {
                EXPECT_EQ(hit->vt, VT_DISPATCH) << "the edit is hit as its own object";
            } else {
                EXPECT_EQ(hit->vt, VT_I4);
                EXPECT_EQ(hit->lVal, id);
            }
        }
    }

    base::ScopedCoInitialize com;
    uikit_test::SmallWindow window;
    base::ComPtr<IAccessible> object;
    HWINEVENTHOOK hook = nullptr;
    std::vector<std::pair<DWORD, LONG>> events;
};

TEST_F(AccessibleWindowTest, TheClientObjectListsTheShownControlsWithNamesAndRoles) {
    EXPECT_EQ(Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(Name(CHILDID_SELF), L"small kit window");
    long count = 0;
    ASSERT_HRESULT_SUCCEEDED(object->get_accChildCount(&count));
    ASSERT_EQ(count, static_cast<long>(kSeen.size()));
    EXPECT_EQ(Name(1), L"Go");
    EXPECT_EQ(Role(1), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(Name(3), L"Finish");
    EXPECT_EQ(Role(5), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_EQ(Name(5), L"Slow game");
    EXPECT_EQ(Role(8), ROLE_SYSTEM_PROGRESSBAR);
    base::ScopedBstr value;
    ASSERT_EQ(object->get_accValue(AccessibleChild(8), value.put()), S_OK);
    EXPECT_EQ(value.text(), L"40%");
    IDispatch* missing = nullptr;
    EXPECT_EQ(object->get_accChild(AccessibleChild(1), &missing), S_FALSE) << "a button is a simple element";
    EXPECT_EQ(object->get_accName(AccessibleChild(count + 1), value.put()), E_INVALIDARG);

    // The hidden box appears once shown, after the controls before it.
    window.Find(L"hiddenbox")->SetVisible(true);
    ASSERT_HRESULT_SUCCEEDED(object->get_accChildCount(&count));
    EXPECT_EQ(count, static_cast<long>(kSeen.size()) + 1);
    EXPECT_EQ(Name(count), L"Inside");
}

TEST_F(AccessibleWindowTest, TheEditIsItsEditWindowsOwnObject) {
    base::ComPtr<IDispatch> child;
    ASSERT_EQ(object->get_accChild(AccessibleChild(9), child.put()), S_OK);
    base::ComPtr<IAccessible> edit;
    ASSERT_HRESULT_SUCCEEDED(child->QueryInterface(IID_IAccessible, edit.putVoid()));
    base::ScopedVariant role;
    ASSERT_HRESULT_SUCCEEDED(edit->get_accRole(AccessibleChild(CHILDID_SELF), role.put()));
    EXPECT_EQ(role->vt, VT_I4);
    EXPECT_EQ(role->lVal, ROLE_SYSTEM_TEXT);
}

TEST_F(AccessibleWindowTest, FocusStateAndFocusEventFollowTheKeyboard) {
    EXPECT_EQ(FocusedChild(), CHILDID_SELF) << "no control has the focus yet";
    ASSERT_TRUE(testing_support::PressKeys({{VK_TAB}}));
    ASSERT_TRUE(PumpUntil([&] { return FocusedChild() == 1; }));
    EXPECT_EQ(State(1), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
    EXPECT_EQ(State(2), STATE_SYSTEM_FOCUSABLE);
    EXPECT_TRUE(HasEvent(EVENT_OBJECT_FOCUS, 1));
    ASSERT_TRUE(testing_support::PressKeys({{VK_TAB}, {VK_TAB}, {VK_TAB}}));
    ASSERT_TRUE(PumpUntil([&] { return FocusedChild() == 5; })) << "the disabled button took the focus";
    EXPECT_TRUE(HasEvent(EVENT_OBJECT_FOCUS, 5));
    ASSERT_TRUE(testing_support::PressKeys({{VK_SPACE}}));
    ASSERT_TRUE(PumpUntil([&] { return (State(5) & STATE_SYSTEM_CHECKED) != 0; }));
    EXPECT_TRUE(HasEvent(EVENT_OBJECT_STATECHANGE, 5));
    // The edit has the keyboard in its own window: the reader is handed its object.
    ASSERT_TRUE(testing_support::PressKeys({{VK_TAB}}));
    EXPECT_TRUE(PumpUntil([&] { return FocusedChild() == -2; }));
}

TEST_F(AccessibleWindowTest, ValueChangesOfTheBarAreRaisedAndRead) {
    dynamic_cast<uikit::CProgressUI*>(window.Find(L"bar"))->SetValue(150);
    EXPECT_TRUE(HasEvent(EVENT_OBJECT_VALUECHANGE, 8));
    base::ScopedBstr value;
    ASSERT_EQ(object->get_accValue(AccessibleChild(8), value.put()), S_OK);
    EXPECT_EQ(value.text(), L"75%");
}

TEST_F(AccessibleWindowTest, LocationsAreScreenRectanglesAndHitTestFindsTheControlThere) {
    ExpectLocationsAndHitsAt(uikit::DpiScale());
    base::ScopedVariant outside;
    RECT screen = {};
    ::GetWindowRect(window.Hwnd(), &screen);
    EXPECT_EQ(object->accHitTest(screen.right + 5, screen.bottom + 5, outside.put()), S_FALSE);
    EXPECT_EQ(outside->vt, VT_EMPTY);
}

TEST_F(AccessibleWindowTest, AtDoubleScaleLocationsAndHitTestsAreTheScaledRectangles) {
    RECT client = {};
    ::GetClientRect(window.Hwnd(), &client);
    RECT suggested = {0, 0, 2 * client.right, 2 * client.bottom};
    ::SendMessageW(window.Hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192),
                   reinterpret_cast<LPARAM>(&suggested));
    ExpectLocationsAndHitsAt(uikit::DpiScale(192));
}

TEST_F(AccessibleWindowTest, TheDefaultActionPressesAButtonAndTogglesAnOptionFromTheMessageLoop) {
    ASSERT_EQ(object->accDoDefaultAction(AccessibleChild(1)), S_OK);
    EXPECT_EQ(window.Count(L"click:labelled"), 0) << "pressed inside the reader's call";
    ASSERT_TRUE(PumpUntil([&] { return window.Count(L"click:labelled") == 1; }));
    ASSERT_EQ(object->accDoDefaultAction(AccessibleChild(5)), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return (State(5) & STATE_SYSTEM_CHECKED) != 0; }));
    EXPECT_EQ(object->accDoDefaultAction(AccessibleChild(4)), E_FAIL) << "a disabled button was pressed";
    EXPECT_EQ(object->accDoDefaultAction(AccessibleChild(6)), DISP_E_MEMBERNOTFOUND) << "a label has no action";
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(window.Notifications(),
              (std::vector<std::wstring>{L"click:labelled", L"click:choice", L"selectchanged:choice"}));
}

TEST_F(AccessibleWindowTest, AnObjectKeptAfterTheWindowIsGoneAnswersWithFailures) {
    ::DestroyWindow(window.Hwnd());
    long count = 0;
    EXPECT_HRESULT_FAILED(object->get_accChildCount(&count));
    base::ScopedBstr name;
    EXPECT_HRESULT_FAILED(object->get_accName(AccessibleChild(1), name.put()));
    EXPECT_HRESULT_FAILED(object->accDoDefaultAction(AccessibleChild(1)));
}

}  // namespace
