/*
 * Sorts window messages into routes and fills in the maximised bounds, working from the arguments
 * alone. Messages without a case of their own, and keys other than Esc, fall to the layout window.
 */
#include "wizard/window_messages.h"

#include "uninstall/progress_handover.h"
#include "wizard/programs_in_the_way_tasks.h"

namespace wizard {

MessageRoute RouteMessage(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_CREATE:
        return MessageRoute::Create;
    case WM_CLOSE:
        return MessageRoute::CloseRequest;
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself, so they are masked off: 0xF063 still matches
        // SC_CLOSE, 0xF060.
        return (wParam & 0xFFF0) == SC_CLOSE ? MessageRoute::SystemClose : MessageRoute::SystemCommand;
    case WM_GETMINMAXINFO:
        return MessageRoute::MinMaxInfo;
    case WM_NCACTIVATE:
        return MessageRoute::NcActivate;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return MessageRoute::NoFrame;
    case kSurveyReadyMessage:
        return MessageRoute::SurveyReady;
    case uninstall::kProgressHandoverMessage:
        return MessageRoute::ProgressHandover;
    case kProgramsTaskMessage:
        return MessageRoute::ProgramsTask;
    case WM_KEYDOWN:
        return wParam == VK_ESCAPE ? MessageRoute::EscapeKey : MessageRoute::LayoutWindow;
    default:
        return MessageRoute::LayoutWindow;
    }
}

void ApplyMinMaxInfo(MINMAXINFO& info, const MONITORINFO& monitor, SIZE minimum, SIZE maximum) {
    // From virtual-screen to monitor coordinates: on a monitor starting at x = 1920, a work area
    // from 1920 to 3840 becomes 0 to 1920.
    RECT work = monitor.rcWork;
    ::OffsetRect(&work, -monitor.rcMonitor.left, -monitor.rcMonitor.top);
    info.ptMaxPosition = {work.left, work.top};
    info.ptMaxSize = {work.right, work.bottom};
    // Each limit stands alone; 0 keeps the value already in info.
    if (minimum.cx > 0) info.ptMinTrackSize.x = minimum.cx;
    if (minimum.cy > 0) info.ptMinTrackSize.y = minimum.cy;
    if (maximum.cx > 0) info.ptMaxTrackSize.x = maximum.cx;
    if (maximum.cy > 0) info.ptMaxTrackSize.y = maximum.cy;
}

}  // namespace wizard
