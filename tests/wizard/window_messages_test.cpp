/*
 * Checks the window's message decisions as plain function calls, with no window created and no
 * message loop run. One table maps a message and its wParam to the route it must take, and the
 * other tests cover the reply to a frame activation and the size limits filled in for maximising
 * and dragging. The tests share no state, and each table row carries a name that is printed when
 * its check fails.
 */
#include "wizard/window_messages.h"

#include <gtest/gtest.h>

#include "uninstall/progress_handover.h"
#include "wizard/programs_in_the_way_tasks.h"

namespace {

using wizard::MessageRoute;

TEST(RouteMessage, EveryMessageOfTheWindowReachesItsHandler) {
    // wParam decides the route only for some messages: WM_KEYDOWN leaves the layout window's path
    // for VK_ESCAPE but not for VK_TAB or VK_RETURN. For WM_SYSCOMMAND the system uses the low
    // four bits itself, so 0xF06F must still count as SC_CLOSE (0xF060); a plain comparison would
    // miss it.
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        MessageRoute route;
    } cases[] = {
        {"WM_CREATE builds the layout", WM_CREATE, 0, MessageRoute::Create},
        {"WM_DESTROY goes to the layout window, which ends the loop", WM_DESTROY, 0, MessageRoute::LayoutWindow},
        {"WM_CLOSE is a close request of the page shown", WM_CLOSE, 0, MessageRoute::CloseRequest},
        {"WM_SIZE goes to the layout window's round corners", WM_SIZE, SIZE_RESTORED, MessageRoute::LayoutWindow},
        {"WM_GETMINMAXINFO takes the monitor's work area", WM_GETMINMAXINFO, 0, MessageRoute::MinMaxInfo},
        {"WM_NCHITTEST goes to the layout window's caption band", WM_NCHITTEST, 0, MessageRoute::LayoutWindow},
        {"WM_NCACTIVATE draws no frame", WM_NCACTIVATE, TRUE, MessageRoute::NcActivate},
        {"WM_NCCALCSIZE makes all of the window client area", WM_NCCALCSIZE, TRUE, MessageRoute::NoFrame},
        {"WM_NCPAINT paints nothing", WM_NCPAINT, 1, MessageRoute::NoFrame},
        {"SC_CLOSE is the system close", WM_SYSCOMMAND, SC_CLOSE, MessageRoute::SystemClose},
        {"SC_CLOSE with its low four bits set is still the system close", WM_SYSCOMMAND, SC_CLOSE | 0x000F,
         MessageRoute::SystemClose},
        {"SC_MINIMIZE is another system command", WM_SYSCOMMAND, SC_MINIMIZE, MessageRoute::SystemCommand},
        {"SC_MAXIMIZE is another system command", WM_SYSCOMMAND, SC_MAXIMIZE, MessageRoute::SystemCommand},
        {"1025 is the survey delivery", WM_USER + 1, 0, MessageRoute::SurveyReady},
        {"the worker's hand-over", uninstall::kProgressHandoverMessage, 0, MessageRoute::ProgressHandover},
        {"news of the programs in the way", wizard::kProgramsTaskMessage, 0, MessageRoute::ProgramsTask},
        {"any other message goes to the paint manager", WM_LBUTTONDOWN, 0, MessageRoute::LayoutWindow},
        {"WM_PAINT goes to the paint manager", WM_PAINT, 0, MessageRoute::LayoutWindow},
        {"Esc pressed is the page's way out", WM_KEYDOWN, VK_ESCAPE, MessageRoute::EscapeKey},
        {"Tab goes to the paint manager's focus order", WM_KEYDOWN, VK_TAB, MessageRoute::LayoutWindow},
        {"Enter goes to the paint manager's focused button", WM_KEYDOWN, VK_RETURN, MessageRoute::LayoutWindow},
        {"Esc released is no second way out", WM_KEYUP, VK_ESCAPE, MessageRoute::LayoutWindow},
        {"Alt+F4 stays the system's: default handling makes it SC_CLOSE", WM_SYSKEYDOWN, VK_F4,
         MessageRoute::LayoutWindow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wizard::RouteMessage(c.message, c.wParam), c.route) << c.name;
    }
}

// For WM_NCACTIVATE with FALSE, a zero answer would refuse the deactivation, so the result has to
// be 1 there.
TEST(NcActivateResult, DeactivationIsAllowedActivationDrawsNothing) {
    EXPECT_EQ(wizard::NcActivateResult(FALSE), 1);
    EXPECT_EQ(wizard::NcActivateResult(TRUE), 0);
}

TEST(ApplyMinMaxInfo, MaximisesToTheWorkAreaAndKeepsTheLayoutsLimits) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    // The left edge of 1024 matters: the maximised position is relative to the monitor, so x is
    // 1024 - 1024 = 0 and y is 30 - 0 = 30. On a monitor starting at 0, a forgotten subtraction
    // would go unnoticed.
    monitor.rcMonitor = {1024, 0, 2048, 768};  // a second monitor, right of the first
    monitor.rcWork = {1024, 30, 2048, 728};    // a task bar above and one below
    struct Case {
        // A zero in minimum or maximum means no limit for that dimension alone: {800, 0} over {11,
        // 12} gives {800, 12}.
        const char* name;
        SIZE minimum;
        SIZE maximum;
        POINT minTrack;
        POINT maxTrack;
    } cases[] = {
        {"no limits leave the system's", {0, 0}, {0, 0}, {11, 12}, {13, 14}},
        {"the layout's mininfo and maxinfo", {800, 495}, {900, 600}, {800, 495}, {900, 600}},
        {"only the given dimensions", {800, 0}, {0, 600}, {800, 12}, {13, 600}},
    };
    for (const Case& c : cases) {
        MINMAXINFO info = {};
        // Four different starting values stand in for the system's defaults, so a field wrongly
        // overwritten, or swapped with another, shows up in the checks below.
        info.ptMinTrackSize = {11, 12};
        info.ptMaxTrackSize = {13, 14};
        wizard::ApplyMinMaxInfo(info, monitor, c.minimum, c.maximum);
        EXPECT_EQ(info.ptMaxPosition.x, 0) << c.name;
        EXPECT_EQ(info.ptMaxPosition.y, 30) << c.name;
        EXPECT_EQ(info.ptMaxSize.x, 1024) << c.name;
        EXPECT_EQ(info.ptMaxSize.y, 728) << c.name;
        EXPECT_EQ(info.ptMinTrackSize.x, c.minTrack.x) << c.name;
        EXPECT_EQ(info.ptMinTrackSize.y, c.minTrack.y) << c.name;
        EXPECT_EQ(info.ptMaxTrackSize.x, c.maxTrack.x) << c.name;
        EXPECT_EQ(info.ptMaxTrackSize.y, c.maxTrack.y) << c.name;
    }
}

}  // namespace
