// The kit in a real window under Wine, driven by mouse and keyboard
// messages: clicks, options, typing, hit test, hover repaints, tooltips,
// and windows whose skin is missing or broken.
#include <gtest/gtest.h>

#include <windowsx.h>

#include "tests/support/test_wait.h"
#include "tests/uikit/skin_fixture.h"
#include "uikit/button.h"
#include "uikit/container.h"
#include "uikit/dpi_scale.h"
#include "uikit/control_report.h"
#include "uikit/layout_window.h"
#include "uikit/resources.h"
#include "uikit/rich_edit.h"

namespace {

using uikit::CControlUI;

struct Notification {
    std::wstring type;
    std::wstring sender;
};

// Keeps type and sender name as strings, not the control's pointer, so the events can still be
// read after a test has removed the control.
class Recorder : public uikit::INotifyUI {
public:
    void Notify(uikit::TNotifyUI& msg) override {
        events.push_back({msg.type, msg.sender != nullptr ? msg.sender->GetName() : L""});
    }
    // An empty sender counts the type from all senders, so Count(L"click") == 0 means that no
    // control at all was clicked.
    int Count(const std::wstring& type, const std::wstring& sender = L"") const {
        int count = 0;
        for (const auto& e : events) {
            if (e.type == type && (sender.empty() || e.sender == sender)) ++count;
        }
        return count;
    }
    std::vector<Notification> events;
};

// Handles what is queued now, including messages posted meanwhile by the handlers, and returns
// when the queue is empty instead of waiting for more.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Each test opens one kit window and drives it through messages. The skin and font are put in
// place in SetUp, before Open, because the window builds its controls from the resource archive
// when it is made. Two recorders listen side by side, so a test can see that a notification
// reaches more than the first notifier.
class KitWindow : public ::testing::Test {
protected:
    void Open(const wchar_t* layout) {
        uikit::SetInstance(::GetModuleHandleW(nullptr));
        window = std::make_unique<uikit::CLayoutWindow>(layout);
        window->SetQuitOnDestroy(false);
        ASSERT_NE(window->Create(nullptr, L"kit test", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 100, 100, 800,
                                 495),
                  nullptr);
        // The notifiers join only after Create has built the tree. The "windowinit" test relies on
        // that notification coming later than this.
        Manager().AddNotifier(&recorder);
        Manager().AddNotifier(&second);
        // Shown without activation: Wine then does not wait, without a window
        // manager, two seconds for the window to be withdrawn when destroyed.
        window->ShowWindow(SW_SHOWNA);
        ::UpdateWindow(Hwnd());
        Pump();
    }
    void SetUp() override {
        uikit_test::UseShippedSkin();
        uikit_test::RegisterShippedFont();
    }
    void TearDown() override {
        // The window may be missing if Open was not reached, and its handle may be null already
        // when the test destroyed the window itself.
        if (window && Hwnd() != nullptr) ::DestroyWindow(Hwnd());
        Pump();
        // Undoes a test that installed a broken archive, after the window that used it is gone.
        uikit_test::UseShippedSkin();
    }
    HWND Hwnd() const { return window->GetHWND(); }
    uikit::CPaintManagerUI& Manager() { return window->PaintManager(); }
    CControlUI* Find(const wchar_t* name) { return Manager().FindControl(name); }
    POINT Center(const wchar_t* name) {
        const RECT& r = Find(name)->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Posts the message and pumps, so everything it sets off has run on return. Moves carry the
    // left button flag too, as in a drag; a release carries none, because the button is up by
    // then.
    void Mouse(UINT message, POINT p) {
        const WPARAM keys = (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE) ? MK_LBUTTON : 0;
        ::PostMessageW(Hwnd(), message, keys, MAKELPARAM(p.x, p.y));
        Pump();
    }
    // Moves first, as a real mouse would, so the control is hovered before it is pressed.
    void Click(POINT p) {
        Mouse(WM_MOUSEMOVE, p);
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
    }
    void ShowPage(int page) {
        wizard::ShowWizardPage(Manager(), page);
        ::UpdateWindow(Hwnd());
        Pump();
    }
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first. It is sent
    // rather than posted because the answer is the return value.
    LRESULT HitTest(POINT client) {
        POINT screen = client;
        ::ClientToScreen(Hwnd(), &screen);
        return ::SendMessageW(Hwnd(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }

    std::unique_ptr<uikit::CLayoutWindow> window;
    Recorder recorder;
    Recorder second;
};

// The second forced paint must not bring the notification again. The count is asserted before
// front() is read, as front() needs a non-empty list.
TEST_F(KitWindow, WindowInitReachesEveryNotifierOnce) {
    Open(L"UninstallFrame.xml");
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    ::UpdateWindow(Hwnd());
    for (const Recorder* r : {&recorder, &second}) {
        ASSERT_EQ(r->Count(L"windowinit"), 1);
        EXPECT_EQ(r->events.front().sender, L"Container");
    }
}

TEST_F(KitWindow, ClickOnAButtonNotifiesOnce) {
    Open(L"UninstallFrame.xml");
    Click(Center(L"UninstallNextStep"));
    // The count over all senders comes first: together with the named one it shows that no other
    // control clicked along with the button.
    EXPECT_EQ(recorder.Count(L"click"), 1);
    EXPECT_EQ(recorder.Count(L"click", L"UninstallNextStep"), 1);
    EXPECT_EQ(second.Count(L"click", L"UninstallNextStep"), 1);
}

// A press arms the button and captures the mouse. Moving off clears the pushed look but keeps the
// capture, so the release still arrives at the window, which then lets the mouse go without a
// click.
TEST_F(KitWindow, MovingOffBeforeReleaseNotifiesNothing) {
    Open(L"UninstallFrame.xml");
    const POINT button = Center(L"UninstallNextStep");
    Mouse(WM_MOUSEMOVE, button);
    Mouse(WM_LBUTTONDOWN, button);
    EXPECT_TRUE(dynamic_cast<uikit::CButtonUI*>(Find(L"UninstallNextStep"))->IsPushed());
    EXPECT_EQ(::GetCapture(), Hwnd()) << "the press holds the mouse until the release";
    Mouse(WM_MOUSEMOVE, POINT{600, 420});
    EXPECT_FALSE(dynamic_cast<uikit::CButtonUI*>(Find(L"UninstallNextStep"))->IsPushed());
    Mouse(WM_LBUTTONUP, POINT{600, 420});
    EXPECT_EQ(::GetCapture(), nullptr);
    // Pressed on one button, released on another.
    Mouse(WM_LBUTTONDOWN, button);
    // The control under the release was not the one pressed, so neither button may click.
    Mouse(WM_MOUSEMOVE, Center(L"CloseUnistall01"));
    Mouse(WM_LBUTTONUP, Center(L"CloseUnistall01"));
    EXPECT_EQ(recorder.Count(L"click"), 0);
}

// Leaving the button only suspends the press: coming back before the release must still give one
// click.
TEST_F(KitWindow, MovingBackBeforeReleaseStillClicks) {
    Open(L"UninstallFrame.xml");
    const POINT button = Center(L"CloseUnistall01");
    Mouse(WM_LBUTTONDOWN, button);
    Mouse(WM_MOUSEMOVE, POINT{600, 420});
    Mouse(WM_MOUSEMOVE, button);
    Mouse(WM_LBUTTONUP, button);
    EXPECT_EQ(recorder.Count(L"click", L"CloseUnistall01"), 1);
}

TEST_F(KitWindow, DisabledOrHiddenButtonsDoNotClick) {
    Open(L"UninstallFrame.xml");
    // Kept from the time the button was shown, so that both halves press the same spot.
    const POINT button = Center(L"UninstallNextStep");
    Find(L"UninstallNextStep")->SetEnabled(false);
    Click(button);
    // Enabled again so that in the second half only the hidden page can be what stops the click.
    Find(L"UninstallNextStep")->SetEnabled(true);
    ShowPage(3);
    Click(button);
    EXPECT_EQ(recorder.Count(L"click"), 0);
}

// Four clicks give four "selectchanged" notifications, with "1-1" switched on and off again.
// Selecting one option must not clear the others, as a radio group would. An option sends "click"
// as well.
TEST_F(KitWindow, OptionsOfARowToggleIndependently) {
    Open(L"UninstallFrame.xml");
    ShowPage(2);
    Click(Center(L"1-1"));
    Click(Center(L"1-3"));
    Click(Center(L"1-4"));
    Click(Center(L"1-1"));
    auto selected = [&](const wchar_t* name) { return dynamic_cast<uikit::COptionUI*>(Find(name))->IsSelected(); };
    EXPECT_FALSE(selected(L"1-1"));
    EXPECT_FALSE(selected(L"1-2"));
    EXPECT_TRUE(selected(L"1-3"));
    EXPECT_TRUE(selected(L"1-4"));
    EXPECT_EQ(recorder.Count(L"selectchanged"), 4);
    EXPECT_EQ(recorder.Count(L"selectchanged", L"1-1"), 2);
    EXPECT_EQ(recorder.Count(L"click", L"1-3"), 1);
}

TEST_F(KitWindow, TypedTextReachesTheRichEdit) {
    Open(L"UninstallFrame.xml");
    auto* edit = dynamic_cast<uikit::CRichEditUI*>(Find(L"OtherReason"));
    ASSERT_NE(edit, nullptr);
    // The edit is a native child window that exists from the start, even while its page is hidden,
    // so its visibility has to follow the page.
    HWND native = edit->GetEditWindow();
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(::IsWindowVisible(native));  // page 2 is not shown yet
    ShowPage(2);
    ASSERT_TRUE(::IsWindowVisible(native));
    const LONG style = ::GetWindowLongW(native, GWL_STYLE);
    EXPECT_NE(style & ES_MULTILINE, 0);
    EXPECT_EQ(style & WS_HSCROLL, 0);
    EXPECT_EQ(style & WS_VSCROLL, 0);  // the skinned scroll bar stands beside it
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points turns it into
    // client coordinates, in which the kit places its controls.
    RECT placed = {};
    ::GetWindowRect(native, &placed);
    ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed, (RECT{36, 341, 748, 399}));  // inside the inset of 6
    ASSERT_NE(edit->GetVerticalScrollBar(), nullptr);
    // The bar begins at 748, exactly where the edit ends, and is 16 wide.
    EXPECT_EQ(edit->GetVerticalScrollBar()->GetPos(), (RECT{748, 341, 764, 399}));

    ::SetFocus(native);
    // The characters go through the native window's queue like real typing. The single carriage
    // return of the Enter key must come back from GetText as a CR LF pair.
    for (wchar_t c : std::wstring(L"你好 a\rb")) ::PostMessageW(native, WM_CHAR, c, 1);
    Pump();
    EXPECT_EQ(edit->GetText(), L"你好 a\r\nb");
    EXPECT_GT(recorder.Count(L"textchanged", L"OtherReason"), 0);

    // Text set by code must come back unchanged, and the native window must see its CR LF as one
    // line break: two lines, not three.
    edit->SetText(L"第一行\r\n第二行");
    EXPECT_EQ(edit->GetText(), L"第一行\r\n第二行");
    EXPECT_EQ(::SendMessageW(native, EM_GETLINECOUNT, 0, 0), 2);
    ShowPage(1);
    EXPECT_FALSE(::IsWindowVisible(native));
}

TEST_F(KitWindow, RichEditScrollBarFollowsTheTextAndScrollsIt) {
    Open(L"UninstallFrame.xml");
    ShowPage(2);
    auto* edit = dynamic_cast<uikit::CRichEditUI*>(Find(L"OtherReason"));
    ASSERT_NE(edit, nullptr);
    uikit::CScrollBarUI* bar = edit->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // With no text there is nothing to scroll.
    EXPECT_EQ(bar->GetScrollRange(), 0);
    HWND native = edit->GetEditWindow();
    ::SetFocus(native);
    // Twelve lines, each ended by Enter, leave the caret on an empty thirteenth, more than the box
    // shows at once.
    for (int line = 0; line < 12; ++line) {
        for (wchar_t c : std::wstring(L"第") + std::to_wstring(line) + L"\r") ::PostMessageW(native, WM_CHAR, c, 1);
    }
    Pump();
    EXPECT_GT(bar->GetScrollRange(), 5);
    // The bar counts in lines: its position is the index of the first visible line. Typing scrolls
    // the native window by itself, and the bar must follow.
    EXPECT_EQ(bar->GetScrollPos(), static_cast<int>(::SendMessageW(native, EM_GETFIRSTVISIBLELINE, 0, 0)));
    ::SendMessageW(native, EM_LINESCROLL, 0, -100);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    // The down button at the bottom of the bar scrolls one line.
    const RECT& place = bar->GetPos();
    // Checks that the point belongs to the bar itself before pressing there. The bar is 16 wide,
    // so 8 in from the left and from the bottom is the middle of its lowest square.
    EXPECT_EQ(Manager().FindControl(POINT{place.left + 8, place.bottom - 8}), bar);
    Mouse(WM_LBUTTONDOWN, POINT{place.left + 8, place.bottom - 8});
    Mouse(WM_LBUTTONUP, POINT{place.left + 8, place.bottom - 8});
    EXPECT_EQ(::SendMessageW(native, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(bar->GetScrollPos(), 1);
    // Dragging the thumb to the bottom shows the last lines.
    const RECT thumb = bar->ThumbRect();
    const POINT grip = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    Mouse(WM_LBUTTONDOWN, grip);
    // Goes 50 pixels past the end of the bar, so the position must stop at the range rather than
    // run beyond it.
    Mouse(WM_MOUSEMOVE, POINT{grip.x, place.bottom + 50});
    Mouse(WM_LBUTTONUP, POINT{grip.x, place.bottom + 50});
    EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange());
    EXPECT_EQ(::SendMessageW(native, EM_GETFIRSTVISIBLELINE, 0, 0), bar->GetScrollRange());
    // Working the bar must not look like a click to the notifiers.
    EXPECT_EQ(recorder.Count(L"click"), 0);
}

// The band is the top 110 rows, 0 to 109, so row 109 still drags the window and row 110 does not.
// Buttons inside the band must answer as client area, or the system would treat a press on them as
// the start of a window move.
TEST_F(KitWindow, CaptionBandBackgroundDragsButItsButtonsDoNot) {
    Open(L"UninstallFrame.xml");
    struct HitCase {
        const char* where;
        POINT point;
        LRESULT expected;
    };
    const HitCase cases[] = {
        {"band background", {400, 50}, HTCAPTION},
        {"band top-left corner", {2, 2}, HTCAPTION},
        {"last row of the band", {400, 109}, HTCAPTION},
        {"logo button", Center(L"UninstallLogo"), HTCLIENT},
        {"minimise button", Center(L"UninstallBtnMin"), HTCLIENT},
        {"close button", Center(L"UninstallBtnClose"), HTCLIENT},
        {"below the band", {400, 110}, HTCLIENT},
        {"page 1 button", Center(L"UninstallNextStep"), HTCLIENT},
    };
    for (const auto& c : cases) EXPECT_EQ(HitTest(c.point), c.expected) << c.where;
}

// A point outside the window finds nothing, while one between the band's buttons finds the layout
// container behind them.
TEST_F(KitWindow, FindControlByPoint) {
    Open(L"UninstallFrame.xml");
    EXPECT_EQ(Manager().FindControl(Center(L"UninstallNextStep")), Find(L"UninstallNextStep"));
    EXPECT_EQ(Manager().FindControl(POINT{-5, -5}), nullptr);
    EXPECT_EQ(Manager().FindControl(POINT{400, 50})->GetClass(), std::wstring(L"HorizontalLayoutUI"));
}

// Messages are sent, not posted and pumped, so no paint can run between the mouse move and the
// look at the update region. Each UpdateWindow empties the region, so the next check sees only
// what the last move invalidated.
TEST_F(KitWindow, HoverRepaintsOnlyWhatChanged) {
    Open(L"UninstallFrame.xml");
    const RECT button = Find(L"UninstallNextStep")->GetPos();
    RECT pending = {};
    ::UpdateWindow(Hwnd());
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(335, 260));
    ASSERT_TRUE(::GetUpdateRect(Hwnd(), &pending, FALSE));
    // The bounding rectangle equals the button, so nothing outside it was marked for painting.
    EXPECT_EQ(pending, button);
    EXPECT_EQ(Manager().GetHotControl(), Find(L"UninstallNextStep"));
    ::UpdateWindow(Hwnd());
    // Onto the title: the button leaves its hot state, the label has none.
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 190));
    ASSERT_TRUE(::GetUpdateRect(Hwnd(), &pending, FALSE));
    EXPECT_EQ(pending, button);
    ::UpdateWindow(Hwnd());
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(220, 195));
    // A move within the same label changes no state, so there must be no update region at all.
    EXPECT_FALSE(::GetUpdateRect(Hwnd(), &pending, FALSE));
}

TEST_F(KitWindow, ToolTipShowsTheHoveredControlsText) {
    Open(L"UninstallFrame.xml");
    Mouse(WM_MOUSEMOVE, Center(L"UninstallBtnClose"));
    // The tooltip comes after a delay, and the messages that bring it must be handled meanwhile,
    // so the condition pumps on each try.
    testing_support::WaitUntil(
        [&] {
            Pump();
            return !Manager().GetShownToolTip().empty();
        },
        3000, 30);
    EXPECT_EQ(Manager().GetShownToolTip(), L"关闭");
    Mouse(WM_MOUSEMOVE, POINT{400, 300});
    // Moving off needs no wait: the text must be gone once the move has been handled.
    EXPECT_EQ(Manager().GetShownToolTip(), L"");
}

// Collects into the vector passed through the LPARAM. Returning TRUE keeps the enumeration going,
// so a second tooltip window would be found as well.
BOOL CALLBACK NoteToolTipWindow(HWND window, LPARAM list) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"UikitToolTip") reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The kit's tooltip pop-ups this thread has.
std::vector<HWND> ToolTipWindows() {
    std::vector<HWND> found;
    ::EnumThreadWindows(::GetCurrentThreadId(), &NoteToolTipWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The pop-up is made on first use and must end with its kit window. Its handle is kept from before
// the destruction, so IsWindow can tell whether that very window is gone.
TEST_F(KitWindow, TheToolTipWindowGoesWithItsWindow) {
    Open(L"UninstallFrame.xml");
    EXPECT_TRUE(ToolTipWindows().empty()) << "made before any tooltip was shown";
    Mouse(WM_MOUSEMOVE, Center(L"UninstallBtnClose"));
    ASSERT_TRUE(testing_support::WaitUntil(
        [&] {
            Pump();
            return !Manager().GetShownToolTip().empty();
        },
        3000, 30));
    const std::vector<HWND> shown = ToolTipWindows();
    ASSERT_EQ(shown.size(), 1u);
    ::DestroyWindow(Hwnd());
    Pump();
    EXPECT_FALSE(::IsWindow(shown.front()));
    EXPECT_EQ(Manager().GetShownToolTip(), L"");
}

// The manager remembers the hovered control and a tooltip waiting to be shown. When the parent
// removes the control, both must be dropped at once, or the delay would end with a pointer to a
// control no longer there.
TEST_F(KitWindow, RemovingTheHoveredControlDisarmsItsToolTip) {
    Open(L"UninstallFrame.xml");
    CControlUI* close = Find(L"UninstallBtnClose");
    const POINT center = Center(L"UninstallBtnClose");
    // Sent, not posted: nothing else runs before the tooltip's delay is looked at.
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(center.x, center.y));
    ASSERT_EQ(Manager().GetHotControl(), close);
    EXPECT_TRUE(Manager().IsToolTipPending());
    auto* parent = dynamic_cast<uikit::CContainerUI*>(close->GetParent());
    ASSERT_NE(parent, nullptr);
    // The pointer "close" must not be used from here on.
    parent->RemoveAll();
    EXPECT_EQ(Manager().GetHotControl(), nullptr);
    EXPECT_FALSE(Manager().IsToolTipPending());
    // Onto another control with a tooltip, then onto the title, which has none.
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(335, 260));
    // Hovering must still work after the removal: a new control arms its tooltip in the usual way.
    ASSERT_EQ(Manager().GetHotControl(), Find(L"UninstallNextStep"));
    EXPECT_TRUE(Manager().IsToolTipPending());
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 190));
    // The title does become the hovered control. It is its empty tooltip text that ends the wait,
    // not the lack of a control.
    ASSERT_NE(Manager().GetHotControl(), nullptr);
    ASSERT_TRUE(Manager().GetHotControl()->GetToolTip().empty());
    EXPECT_FALSE(Manager().IsToolTipPending());
}

// A control of a page not shown is still listed, with "visible" false. The two flags matter
// because a report without these names would otherwise run through the loop and check nothing.
TEST_F(KitWindow, ControlReportListsNamedControlsWithPlaceAndVisibility) {
    Open(L"UninstallFrame.xml");
    const Json::Value report = uikit::DescribeNamedControls(Manager());
    bool sawNext = false, sawBegin = false;
    for (const auto& entry : report) {
        if (entry["name"] == "UninstallNextStep") {
            sawNext = true;
            EXPECT_EQ(entry["class"].asString(), "ButtonUI");
            EXPECT_EQ(entry["left"].asInt(), 285);
            EXPECT_EQ(entry["bottom"].asInt(), 281);
            EXPECT_TRUE(entry["visible"].asBool());
        } else if (entry["name"] == "BeginUnistall") {
            sawBegin = true;
            EXPECT_FALSE(entry["visible"].asBool());
        }
    }
    EXPECT_TRUE(sawNext);
    EXPECT_TRUE(sawBegin);
}

// The button is removed between press and release, the moment when the manager holds it as both
// hovered and pressed. The capture must end with the removal, and the late release, the move and
// the repaint must not reach the old control.
TEST_F(KitWindow, RemovingControlsUnderTheMouseIsSafe) {
    Open(L"UninstallFrame.xml");
    const POINT button = Center(L"UninstallNextStep");
    Mouse(WM_MOUSEMOVE, button);
    Mouse(WM_LBUTTONDOWN, button);
    ASSERT_EQ(::GetCapture(), Hwnd());
    dynamic_cast<uikit::CContainerUI*>(Find(L"Uninstall_Step_01"))->RemoveAll();
    EXPECT_EQ(::GetCapture(), nullptr) << "the removed control's press still holds the mouse";
    Mouse(WM_LBUTTONUP, button);
    Mouse(WM_MOUSEMOVE, POINT{button.x + 1, button.y});
    ::UpdateWindow(Hwnd());
    EXPECT_EQ(Find(L"UninstallNextStep"), nullptr);
    EXPECT_EQ(recorder.Count(L"click"), 0);
}

// Creating the window succeeds even though the layout is not found; the failure shows only as a
// null root and an error text that names the file. Mouse input, painting and hit tests must all
// cope without a tree.
TEST_F(KitWindow, MissingLayoutGivesAWindowWithoutControls) {
    Open(L"NoSuchLayout.xml");
    EXPECT_EQ(Manager().GetRoot(), nullptr);
    EXPECT_NE(window->BuildError().find(L"NoSuchLayout.xml"), std::wstring::npos);
    Click(POINT{400, 50});
    ::InvalidateRect(Hwnd(), nullptr, TRUE);
    ::UpdateWindow(Hwnd());
    // Without a layout no caption band is known, so the same point that drags the full window is
    // plain client area here.
    EXPECT_EQ(HitTest(POINT{400, 50}), HTCLIENT);
    // Not even "windowinit" is sent when there is no tree.
    EXPECT_EQ(recorder.events.size(), 0u);
}

TEST_F(KitWindow, BrokenArchiveGivesAWindowWithoutControls) {
    // A zip keeps its directory at the end, so cutting it after 5000 bytes loses the list of
    // entries. The copy lives until the end of the test, longer than the Open call that reads from
    // it.
    std::string broken = uikit_test::UseShippedSkin().substr(0, 5000);
    uikit::SetResourceArchive(broken.data(), broken.size());
    Open(L"UninstallFrame.xml");
    EXPECT_EQ(Manager().GetRoot(), nullptr);
    Click(POINT{335, 260});
    EXPECT_EQ(recorder.events.size(), 0u);
}

// A window told that it moved to a screen of another scale, as the system
// tells it: the new dpi and the rectangle it suggests at that scale.
void ChangeDpi(HWND window, int dpi) {
    // The suggested size is the layout size at the new scale: at 144 dpi 800 x 495 becomes 1200 x
    // 742.
    const SIZE size = uikit::DpiScale(dpi).Scale(SIZE{800, 495});
    RECT suggested = {0, 100, size.cx, 100 + size.cy};
    ::SendMessageW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ::UpdateWindow(window);
    Pump();
}

RECT ScaledBy(const RECT& r, int dpi) { return uikit::DpiScale(dpi).Scale(r); }

// Goes up twice and then back to 96. The layout rectangle must stay the same throughout, so each
// scale is computed from it and not from the previous device places, where rounding would add up.
TEST_F(KitWindow, DpiChangeTakesTheSuggestedRectangleAndLaysOutAtTheNewScale) {
    Open(L"UninstallFrame.xml");
    const RECT next = {285, 239, 385, 281};
    ASSERT_EQ(Find(L"UninstallNextStep")->GetPos(), next);
    for (int dpi : {144, 192, 96}) {
        ChangeDpi(Hwnd(), dpi);
        EXPECT_EQ(Manager().GetDpi(), dpi);
        RECT client = {};
        ::GetClientRect(Hwnd(), &client);
        // The window is a pop-up without a frame, so its client area is as large as the suggested
        // rectangle.
        EXPECT_EQ(client, ScaledBy(RECT{0, 0, 800, 495}, dpi)) << dpi << " dpi";
        EXPECT_EQ(Find(L"UninstallNextStep")->GetLayoutPos(), next) << dpi << " dpi";
        EXPECT_EQ(Find(L"UninstallNextStep")->GetPos(), ScaledBy(next, dpi)) << dpi << " dpi";
        // The size limits must grow with the scale. With old limits the system could refuse the
        // new size.
        MINMAXINFO limits = {};
        ::SendMessageW(Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, client.right) << dpi << " dpi";
        EXPECT_EQ(limits.ptMaxTrackSize.y, client.bottom) << dpi << " dpi";
    }
}

// The band's 110 rows become 165 at 150 %, so row 164 is its last and 165 the first below. The
// button (285, 239, 385, 281) becomes (427, 358, 577, 421), which holds (500, 390) but no longer
// (335, 260).
TEST_F(KitWindow, AtOneAndAHalfHitTestsAndClicksWorkAtTheScaledPlaces) {
    Open(L"UninstallFrame.xml");
    ChangeDpi(Hwnd(), 144);
    const struct {
        const char* where;
        POINT point;
        LRESULT expected;
    } cases[] = {
        {"band background", {600, 75}, HTCAPTION},
        {"last row of the band", {600, 164}, HTCAPTION},
        {"below the band", {600, 165}, HTCLIENT},
        {"logo button", Center(L"UninstallLogo"), HTCLIENT},
        {"close button", Center(L"UninstallBtnClose"), HTCLIENT},
        {"minimise button", {1066, 70}, HTCLIENT},
    };
    for (const auto& c : cases) EXPECT_EQ(HitTest(c.point), c.expected) << c.where;

    // Where the button sits at 100 % is the title's empty end at 150 %.
    Click(POINT{335, 260});
    EXPECT_EQ(recorder.Count(L"click"), 0);
    Click(POINT{500, 390});
    EXPECT_EQ(recorder.Count(L"click", L"UninstallNextStep"), 1);
}

// The scale changes while the edit's page is still hidden, and the native window must have the
// right place once the page is shown. All edges are twice those at 96 dpi: 36 becomes 72, and the
// bar from 748 to 764 becomes 1496 to 1528.
TEST_F(KitWindow, TheEditWindowAndItsScrollBarFollowTheScale) {
    Open(L"UninstallFrame.xml");
    ChangeDpi(Hwnd(), 192);
    ShowPage(2);
    auto* edit = dynamic_cast<uikit::CRichEditUI*>(Find(L"OtherReason"));
    ASSERT_NE(edit, nullptr);
    RECT placed = {};
    ::GetWindowRect(edit->GetEditWindow(), &placed);
    ::MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed, (RECT{72, 682, 1496, 798}));
    ASSERT_NE(edit->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(edit->GetVerticalScrollBar()->GetPos(), (RECT{1496, 682, 1528, 798}));
    LOGFONTW font = {};
    // Asks the native window for its font, since that is what draws the typed text; it must have
    // been given the font of the new scale.
    const auto editFont = reinterpret_cast<HFONT>(::SendMessageW(edit->GetEditWindow(), WM_GETFONT, 0, 0));
    ASSERT_NE(::GetObjectW(editFont, sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -28);
}

// The report gives both rectangles. Device edges are rounded down, 285 * 1.5 = 427.5 to 427 and
// 281 * 1.5 = 421.5 to 421, and the plain "left" beside them is the device value.
TEST_F(KitWindow, ControlReportGivesDeviceAndLayoutRectangles) {
    Open(L"UninstallFrame.xml");
    ChangeDpi(Hwnd(), 144);
    const Json::Value report = uikit::DescribeNamedControls(Manager());
    bool sawNext = false;
    for (const auto& entry : report) {
        if (entry["name"] != "UninstallNextStep") continue;
        sawNext = true;
        EXPECT_EQ(entry["dpi"].asInt(), 144);
        EXPECT_EQ(entry["layout"]["left"].asInt(), 285);
        EXPECT_EQ(entry["layout"]["bottom"].asInt(), 281);
        EXPECT_EQ(entry["device"]["left"].asInt(), 427);
        EXPECT_EQ(entry["device"]["bottom"].asInt(), 421);
        EXPECT_EQ(entry["left"].asInt(), 427);
    }
    EXPECT_TRUE(sawNext);
}

}  // namespace

namespace {

// The corner size is read from the layout text into a manager without a window, then applied to an
// ordinary window of the same 200 x 100.
TEST(RoundCorner, LayoutRoundCornerShapesTheWindow) {
    const std::string layout =
        "<?xml version='1.0' encoding='UTF-8'?><Window size='200,100' roundcorner='20,20'>"
        "<Container bkcolor='#FF336699'/></Window>";
    uikit::CPaintManagerUI manager;
    uikit::CDialogBuilder builder;
    ASSERT_TRUE(manager.AttachDialog(builder.CreateFromText(layout, nullptr, &manager)));
    EXPECT_EQ(manager.GetRoundCorner().cx, 20);
    const base::unique_hwnd window(
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    uikit::ApplyRoundCorner(manager, window.get());
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns ERROR when the window has no region, which would mean that no corner was applied.
    base::unique_hrgn region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(window.get(), region.get()), ERROR);
    // An ellipse of 20 x 20 has a radius of 10. The point (1, 1) is about 12.7 away from the
    // centre at (10, 10), so it falls outside the curve.
    EXPECT_FALSE(::PtInRegion(region.get(), 1, 1));  // the corner is cut off
    EXPECT_TRUE(::PtInRegion(region.get(), 100, 50));
    // Column 199 is the window's last, so the region must reach the full width and not stop a
    // pixel short.
    EXPECT_TRUE(::PtInRegion(region.get(), 199, 50));
}

}  // namespace
