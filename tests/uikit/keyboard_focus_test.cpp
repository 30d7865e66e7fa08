// The keyboard in a real kit window under Wine, with real key presses
// (SendInput): Tab and Shift+Tab move the focus, Enter and Space press, the
// edit takes and gives back the focus, the focus outline shows from the first
// key press, and a press of the mouse moves the focus too.
#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "tests/support/key_input.h"
#include "tests/uikit/small_window.h"
#include "uikit/button.h"
#include "uikit/rich_edit.h"

namespace {

using testing_support::KeyStroke;
using testing_support::PressKeys;
using testing_support::PumpUntil;

// Drives a small real window through the system's key input and checks three things: which control
// has the focus, which notifications were sent, and what was painted. Key presses arrive through
// the message queue, so a test presses, pumps messages until the expected state is reached, and
// then goes on. The tests' steps build on each other, which is why most are ASSERTs. The layout
// places a hidden button, a disabled one and an edit with a window of its own between the ordinary
// stops, so that Tab has to get past each of them.
constexpr char kLayout[] = R"(<Window size="400,300" focuscolor="#FFFF0000">
<VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout height="40">
        <Button name="first" text="First" width="80"/>
        <Button name="gone" text="Gone" width="80" visible="false"/>
        <Option name="choice" text="Choice" width="80"/>
        <Button name="off" text="Off" width="80" enabled="false"/>
    </HorizontalLayout>
    <RichEdit name="edit" height="60" multiline="true" inset="4,4,4,4"/>
    <HorizontalLayout height="40">
        <Button name="last" text="Last" width="80"/>
    </HorizontalLayout>
</VerticalLayout></Window>)";

// Must match the focuscolor in the layout above. The root's background is white, so this red tells
// the outline apart from it.
constexpr COLORREF kMarkColor = RGB(0xFF, 0, 0);

class KeyboardFocusTest : public ::testing::Test {
protected:
    // SendInput types into whichever window has the keyboard, so without the foreground the keys
    // would go elsewhere and the tests would mean nothing.
    void SetUp() override { ASSERT_TRUE(window.Open(kLayout)) << "no foreground window with the keyboard"; }

    // Presses the keys and waits until the focus is on `name`.
    bool PressUntilFocused(std::initializer_list<KeyStroke> keys, const std::wstring& name) {
        // The keys are still queued when the press returns, so the focus can be judged after
        // pumping and not before.
        return PressKeys(keys) && PumpUntil([&] { return window.FocusedName() == name; });
    }
    bool WaitForCount(const std::wstring& notification, int count) {
        // Waits for exactly this count. If more notifications have arrived than expected, the wait
        // fails as well.
        return PumpUntil([&] { return window.Count(notification) == count; });
    }
    // The window's client area as painted now, one pixel.
    COLORREF PaintedPixel(POINT point) {
        HWND hwnd = window.Hwnd();
        RECT client = {};
        ::GetClientRect(hwnd, &client);
        const base::ScopedGetDC screen(hwnd);
        base::unique_hdc memory(::CreateCompatibleDC(screen.get()));
        // Made from the window's DC, not the memory DC: a new memory DC holds a monochrome bitmap,
        // and one compatible with it would lose the colours.
        base::unique_hbitmap bitmap(::CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
        // Declared after the bitmap and the DC, so it ends first. GDI does not delete a bitmap
        // properly while it is still selected into a DC.
        base::ScopedSelectObject select(memory.get(), bitmap.get());
        ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
        return ::GetPixel(memory.get(), point.x, point.y);
    }
    // A point on the outline's line: just inside the control's left edge.
    POINT OnOutline(const wchar_t* name) {
        // The left edge belongs to the rectangle, so r.left is its first column of pixels. Half
        // the height keeps the point away from the corners.
        const RECT& r = window.Find(name)->GetPos();
        return POINT{r.left, (r.top + r.bottom) / 2};
    }

    uikit_test::SmallWindow window;
};

TEST_F(KeyboardFocusTest, TabWalksTheShownEnabledStopsAndWrapsShiftTabWalksBack) {
    // A newly opened window has no focused control, so the first Tab goes to the first stop.
    EXPECT_EQ(window.FocusedName(), L"");
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first"));
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"choice")) << "the hidden button is skipped";
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"edit")) << "the disabled button is skipped";
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"last")) << "the edit gives Tab back";
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first")) << "no wrap-around";
    ASSERT_TRUE(PressUntilFocused({{VK_TAB, true}}, L"last")) << "Shift+Tab does not wrap backwards";
    ASSERT_TRUE(PressUntilFocused({{VK_TAB, true}}, L"edit"));
    ASSERT_TRUE(PressUntilFocused({{VK_TAB, true}}, L"choice")) << "the edit gives Shift+Tab back";
    EXPECT_TRUE(window.Notifications().empty()) << "moving the focus pressed something";
}

TEST_F(KeyboardFocusTest, TheEditTakesTheFocusAsItsOwnWindowAndTypesNoTab) {
    auto* edit = dynamic_cast<uikit::CRichEditUI*>(window.Find(L"edit"));
    ASSERT_NE(edit, nullptr);
    // Three Tabs pass "first" and "choice" and end on the edit.
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}, {VK_TAB}, {VK_TAB}}, L"edit"));
    // The kit's focus and the system's keyboard focus are two things. The letters reach the edit
    // just when its own window has the latter.
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == edit->GetEditWindow(); })) << "the edit window has no keyboard";
    ASSERT_TRUE(PressKeys({{'A'}, {'B'}}));
    // Both letters must be in before Tab is pressed, so that the later comparison shows whether
    // Tab added a character.
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText().size() == 2; }));
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"last"));
    EXPECT_EQ(::GetFocus(), window.Hwnd()) << "the host window did not take the keyboard back";
    EXPECT_EQ(edit->GetText(), L"ab");
    // A click into the edit window gives the kit's focus to the edit as well.
    ::SendMessageW(edit->GetEditWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(edit->GetEditWindow(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(PumpUntil([&] { return window.FocusedName() == L"edit"; }));
}

TEST_F(KeyboardFocusTest, EnterAndSpacePressTheFocusedButtonWithTheClickOfAMouse) {
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first"));
    ASSERT_TRUE(PressKeys({{VK_RETURN}}));
    ASSERT_TRUE(WaitForCount(L"click:first", 1));
    ASSERT_TRUE(PressKeys({{VK_SPACE}}));
    ASSERT_TRUE(WaitForCount(L"click:first", 2));
    // The full list, not just the count, shows that neither key sent anything besides the click.
    EXPECT_EQ(window.Notifications(), (std::vector<std::wstring>{L"click:first", L"click:first"}));
}

// Down and up are sent separately, so that the state in between can be seen.
TEST_F(KeyboardFocusTest, SpacePressesOnReleaseAndShowsTheButtonPushedWhileHeld) {
    auto* button = dynamic_cast<uikit::CButtonUI*>(window.Find(L"first"));
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first"));
    ASSERT_TRUE(testing_support::KeyDown(VK_SPACE));
    // Waiting for the pushed state proves that the key down was handled. Only then does a count of
    // 0 mean that it did not click.
    ASSERT_TRUE(PumpUntil([&] { return button->IsPushed(); }));
    EXPECT_EQ(window.Count(L"click:first"), 0) << "pressed before the key was released";
    ASSERT_TRUE(testing_support::KeyUp(VK_SPACE));
    ASSERT_TRUE(WaitForCount(L"click:first", 1));
    EXPECT_FALSE(button->IsPushed());
}

TEST_F(KeyboardFocusTest, SpaceTogglesTheFocusedOptionEnterDoesNot) {
    auto* option = dynamic_cast<uikit::COptionUI*>(window.Find(L"choice"));
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}, {VK_TAB}}, L"choice"));
    // Enter goes first, so once Space has toggled the option, Enter has already been handled. Had
    // both acted, the option would have been toggled twice.
    ASSERT_TRUE(PressKeys({{VK_RETURN}, {VK_SPACE}}));
    ASSERT_TRUE(WaitForCount(L"selectchanged:choice", 1));
    EXPECT_TRUE(option->IsSelected());
    ASSERT_TRUE(PressKeys({{VK_SPACE}}));
    ASSERT_TRUE(WaitForCount(L"selectchanged:choice", 2));
    EXPECT_FALSE(option->IsSelected());
    // Two presses of Space make two clicks; a third would come from Enter.
    EXPECT_EQ(window.Count(L"click:choice"), 2) << "Enter pressed the option";
}

TEST_F(KeyboardFocusTest, KeysOnADisabledOrHiddenFocusedButtonPressNothing) {
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first"));
    // Disabled while it holds the focus, a state that Tab alone could not reach.
    window.Find(L"first")->SetEnabled(false);
    // Tab comes last: once it has moved the focus, Enter and Space were handled.
    ASSERT_TRUE(PressUntilFocused({{VK_RETURN}, {VK_SPACE}, {VK_TAB}}, L"choice"));
    window.Find(L"first")->SetEnabled(true);
    // The focus is set while the button is enabled and shown, and the button is hidden afterwards.
    // This way a hidden control holds the focus when the keys arrive.
    window.Manager().Focus().Set(window.Find(L"first"));
    window.Find(L"first")->SetVisible(false);
    ASSERT_TRUE(PressUntilFocused({{VK_RETURN}, {VK_SPACE}, {VK_TAB}}, L"choice"))
        << "Tab from a hidden control goes on after its place";
    EXPECT_TRUE(window.Notifications().empty());
}

TEST_F(KeyboardFocusTest, TheOutlineShowsFromTheFirstKeyPressInTheLayoutsColour) {
    // Focus given without a key (a page shown, say) is not drawn yet.
    window.Manager().Focus().Set(window.Find(L"first"));
    // Set moves the focus but counts as no key press, so the outline must not be there yet.
    EXPECT_NE(PaintedPixel(OnOutline(L"first")), kMarkColor);
    // The focus was already on "first", so a single Tab reaches "choice". That same press turns
    // the outline on.
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"choice"));
    EXPECT_EQ(PaintedPixel(OnOutline(L"choice")), kMarkColor);
    EXPECT_NE(PaintedPixel(OnOutline(L"first")), kMarkColor) << "the outline stayed where the focus was";
}

TEST_F(KeyboardFocusTest, AMousePressMovesTheFocusToAButtonButNotToAPlainArea) {
    ASSERT_TRUE(PressUntilFocused({{VK_TAB}}, L"first"));
    // SendMessage returns after the window has handled the message, so the focus can be checked
    // below without pumping.
    const POINT last = window.Center(L"last");
    ::SendMessageW(window.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(last.x, last.y));
    ::SendMessageW(window.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
    EXPECT_EQ(window.FocusedName(), L"last");
    ::SendMessageW(window.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(390, 290));
    ::SendMessageW(window.Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(390, 290));
    // The point (390, 290) lies below the three rows, which are 40 + 60 + 40 = 140 high. A press
    // there neither moves the focus nor clears it.
    EXPECT_EQ(window.FocusedName(), L"last");
}

}  // namespace
