// Messages another program sends or posts to a kit window: which the window
// takes from where, and a real window under Wine that keeps its one layout,
// its handle and its scale whatever arrives from another thread or by post,
// while the system's own forms still work.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <thread>

#include "tests/support/key_input.h"
#include "tests/uikit/skin_fixture.h"
#include "uikit/dpi_scale.h"
#include "uikit/layout_window.h"
#include "uikit/message_origin.h"
#include "uikit/resources.h"

namespace {

using uikit::MessageSender;

// Windows keeps the lowest 64 KB of a process's address space unmapped, so a handler that follows
// this pointer faults at once instead of reading something by chance.
const LPARAM kBadPointer = 0x1234;

// WM_CREATE stands in three rows: taken from the own thread during creation, refused when creation
// is not running, and refused from another thread even while it is. Both conditions are needed.
TEST(WindowTakesMessage, CreationOnlyFromItsOwnThreadWhileItsCreationRuns) {
    const struct {
        UINT message;
        MessageSender sender;
        bool creating;
        bool taken;
    } cases[] = {
        {WM_NCCREATE, MessageSender::ThisThread, true, true},
        {WM_CREATE, MessageSender::ThisThread, true, true},
        {WM_CREATE, MessageSender::ThisThread, false, false},
        {WM_CREATE, MessageSender::OtherThread, true, false},
        {WM_NCCREATE, MessageSender::OtherThread, false, false},
        {WM_DESTROY, MessageSender::ThisThread, false, true},
        {WM_DESTROY, MessageSender::OtherThread, false, false},
        {WM_NCDESTROY, MessageSender::OtherThread, false, false},
        {uikit::kDpiChangedMessage, MessageSender::ThisThread, false, true},
        {uikit::kDpiChangedMessage, MessageSender::OtherThread, false, false},
        // A reader in another process asks for the accessible object by a send.
        {WM_GETOBJECT, MessageSender::OtherThread, false, true},
        {WM_GETMINMAXINFO, MessageSender::OtherThread, false, true},
        {WM_CLOSE, MessageSender::OtherThread, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uikit::WindowTakesMessage(c.message, c.sender, c.creating), c.taken)
            << "message 0x" << std::hex << c.message << (c.sender == MessageSender::OtherThread ? " other" : " own")
            << (c.creating ? " creating" : "");
    }
}

// A sent-only message that turns up in the queue was posted, and its pointer cannot be relied on.
// The second list guards the other side: input, timers, WM_CLOSE and private messages do arrive by
// post and must not be classed as sent only.
TEST(IsSentOnlyMessage, PointerAndLifeMessagesAreSentOnlyInputIsNot) {
    const std::initializer_list<UINT> sentOnly = {
        WM_NCCREATE,   WM_CREATE,  WM_DESTROY,   WM_NCDESTROY, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING,
        WM_NCCALCSIZE, WM_SETTEXT, WM_GETOBJECT, uikit::kDpiChangedMessage};
    for (UINT message : sentOnly) {
        EXPECT_TRUE(uikit::IsSentOnlyMessage(message)) << std::hex << message;
    }
    const std::initializer_list<UINT> input = {WM_CLOSE, WM_LBUTTONDOWN, WM_KEYDOWN, WM_TIMER, WM_USER + 1, WM_APP + 1};
    for (UINT message : input) {
        EXPECT_FALSE(uikit::IsSentOnlyMessage(message)) << std::hex << message;
    }
}

TEST(IsUsableDpiChange, TakesAScaleTheKitDrawsAtAndARectangleAWindowCanHave) {
    // Each refused row breaks one rule. With the limit of 5000, a width of 5001 is one too many;
    // the row at 40000 has an acceptable size, 1200 by 700, and fails on its position alone.
    // Negative coordinates are fine, since a screen left of the primary one has them.
    const struct {
        const char* name;
        int dpi;
        RECT rect;
        bool usable;
    } cases[] = {
        {"200 %, the system's rectangle", 192, {0, 100, 1600, 1090}, true},
        {"100 %, off the left of the screen", 96, {-300, -20, 500, 475}, true},
        {"no scale", 0, {0, 0, 800, 495}, false},
        {"a scale the kit does not draw", 2000, {0, 0, 800, 495}, false},
        {"an empty rectangle", 144, {10, 10, 10, 200}, false},
        {"an upside-down rectangle", 144, {10, 500, 900, 10}, false},
        {"wider than the limit", 144, {0, 0, 5001, 700}, false},
        {"beyond the coordinates of a window", 144, {0, 40000, 1200, 40700}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(uikit::IsUsableDpiChange(c.dpi, c.rect, 5000), c.usable) << c.name;
}

// The shipped frame layout in a kit window that counts its layouts and its
// final message.
class CountingWindow : public uikit::CLayoutWindow {
public:
    CountingWindow() : uikit::CLayoutWindow(L"UninstallFrame.xml") {}
    // Goes above 1 if the window ever builds its layout a second time.
    int layouts = 0;
    int finalMessages = 0;

protected:
    void OnLayoutReady() override { ++layouts; }
    // Only counts. The window is a member of the fixture, so it must not delete itself here.
    void OnFinalMessage(HWND) override { ++finalMessages; }
};

// Asking removes the WM_QUIT from the queue, so a second call gives false unless another one was
// posted in between.
bool QuitWasPosted() {
    MSG quit;
    return ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

class ForeignMessagesTest : public ::testing::Test {
protected:
    // Skin, font and instance come before Create, because the layout is built while the window is
    // being created; the count of 1 checked at the end shows that it was.
    void SetUp() override {
        uikit_test::UseShippedSkin();
        uikit_test::RegisterShippedFont();
        uikit::SetInstance(::GetModuleHandleW(nullptr));
        ASSERT_NE(window.Create(nullptr, L"kit test", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 100, 100, 800,
                                495),
                  nullptr);
        // Shows the window without activating it, so the test does not take the focus.
        window.ShowWindow(SW_SHOWNA);
        hwnd = window.GetHWND();
        root = window.PaintManager().GetRoot();
        dpi = window.PaintManager().GetDpi();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(window.layouts, 1);
    }
    void TearDown() override {
        // The handle is null when the test has already destroyed the window itself.
        if (window.GetHWND() != nullptr) ::DestroyWindow(window.GetHWND());
        // A WM_QUIT left in this thread's queue would be found by the next test's QuitWasPosted.
        QuitWasPosted();  // the window's own destruction ends the loop
    }

    // Sends from a thread of its own, handling this thread's messages
    // meanwhile; false when the send did not come back.
    bool SendFromAnotherThread(UINT message, WPARAM wParam, LPARAM lParam) {
        bool done = false;
        std::thread sender([&] {
            DWORD_PTR result = 0;
            ::SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, 30000, &result);
            done = true;
        });
        // A message sent from another thread is delivered only while the window's thread handles
        // messages, so waiting without pumping would block both threads.
        const bool returned = testing_support::PumpUntil([&] { return done; }, 60000);
        // The thread uses this function's locals by reference and must end before they go;
        // destroying a std::thread that is still joinable would end the program.
        sender.join();
        return returned;
    }

    void PumpPosted() {
        // The condition never holds, so this pumps until its time is up and gives posted messages
        // the chance to arrive.
        testing_support::PumpUntil([] { return false; }, 200);
    }

    // The window as it was made: its object, its one tree, its scale, its loop.
    void ExpectUntouched(const char* what) {
        // Adds the text to each failure below, which would otherwise look the same for every
        // caller.
        SCOPED_TRACE(what);
        // The object's own handle and the system's view are checked apart: a handled WM_NCDESTROY
        // could clear the first while the window itself still exists.
        EXPECT_EQ(window.GetHWND(), hwnd);
        EXPECT_TRUE(::IsWindow(hwnd));
        EXPECT_EQ(window.layouts, 1);
        EXPECT_EQ(window.PaintManager().GetRoot(), root);
        EXPECT_EQ(window.PaintManager().GetDpi(), dpi);
        EXPECT_EQ(window.finalMessages, 0);
        EXPECT_FALSE(QuitWasPosted());
    }

    CountingWindow window;
    HWND hwnd = nullptr;
    uikit::CControlUI* root = nullptr;
    int dpi = 0;
};

TEST_F(ForeignMessagesTest, CreationAndDestructionSentFromAnotherThreadChangeNothing) {
    // The structure itself is valid and only its creation parameter is bad, so a handler that took
    // that parameter for an object would fault.
    CREATESTRUCTW create = {};
    create.lpCreateParams = reinterpret_cast<void*>(kBadPointer);
    create.cx = 800;
    create.cy = 495;
    for (UINT message : std::initializer_list<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}) {
        ASSERT_TRUE(SendFromAnotherThread(message, 0, reinterpret_cast<LPARAM>(&create)));
    }
    ExpectUntouched("creation and destruction sent");
}

TEST_F(ForeignMessagesTest, ANewScaleSentFromAnotherThreadIsNotTaken) {
    // 192 is twice the base of 96 dots per inch, so 800 by 495 becomes 1600 by 990.
    const SIZE doubled = uikit::DpiScale(192).Scale(SIZE{800, 495});
    RECT suggested = {0, 0, doubled.cx, doubled.cy};
    // This rectangle is sound, so only the sending thread can be the reason for refusing it.
    ASSERT_TRUE(SendFromAnotherThread(uikit::kDpiChangedMessage, MAKEWPARAM(192, 192),
                                      reinterpret_cast<LPARAM>(&suggested)));
    // Here the message must be turned away before its pointer is read.
    ASSERT_TRUE(SendFromAnotherThread(uikit::kDpiChangedMessage, MAKEWPARAM(192, 192), kBadPointer));
    ExpectUntouched("new scale sent");
}

TEST_F(ForeignMessagesTest, PostedMessagesThatCarryPointersReachNoHandler) {
    // These are posted from the window's own thread, so a check of the sender's thread alone would
    // let them through.
    const std::initializer_list<UINT> carryingPointers = {
        WM_NCCREATE,          WM_CREATE,     WM_DESTROY,   WM_NCDESTROY,             WM_GETMINMAXINFO,
        WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_GETOBJECT, uikit::kDpiChangedMessage};
    for (UINT message : carryingPointers) {
        // The system refuses to post some of them at all; the rest arrive.
        ::PostMessageW(hwnd, message, MAKEWPARAM(192, 192), kBadPointer);
    }
    PumpPosted();
    ExpectUntouched("posted");
}

TEST_F(ForeignMessagesTest, TheSystemsFormOfANewScaleIsStillTakenWhenItsRectangleIsSound) {
    const SIZE doubled = uikit::DpiScale(192).Scale(SIZE{800, 495});
    RECT empty = {0, 0, 0, 0};
    ::SendMessageW(hwnd, uikit::kDpiChangedMessage, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&empty));
    ::SendMessageW(hwnd, uikit::kDpiChangedMessage, MAKEWPARAM(192, 192), 0);
    // Both sends above come from the window's own thread and name a usable scale; only the
    // rectangle is wrong.
    EXPECT_EQ(window.PaintManager().GetDpi(), dpi) << "an empty or missing rectangle was taken";
    RECT suggested = {0, 100, doubled.cx, 100 + doubled.cy};
    ::SendMessageW(hwnd, uikit::kDpiChangedMessage, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.PaintManager().GetDpi(), 192);
    RECT client = {};
    ::GetClientRect(hwnd, &client);
    // A plain popup window has no frame, so its client area is as large as the suggested
    // rectangle.
    EXPECT_EQ(client.right, doubled.cx);
    EXPECT_EQ(client.bottom, doubled.cy);
}

TEST_F(ForeignMessagesTest, TheWindowsOwnDestructionStillEndsIt) {
    ASSERT_TRUE(::DestroyWindow(hwnd));
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_EQ(window.finalMessages, 1);
    // This also takes the WM_QUIT out of the queue, and with the handle null TearDown has no
    // window left to destroy.
    EXPECT_TRUE(QuitWasPosted());
}

}  // namespace
