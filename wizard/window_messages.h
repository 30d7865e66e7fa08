// Which of the main window's handlers a message reaches, and the answers
// that need no window: the message table of the wizard as a function, so
// that each row is a table entry of a unit test. The window only carries
// the route out.
#pragma once

#include <windows.h>

namespace wizard {

// Posted to the window when the survey has arrived; the first parameter is
// the address of the record of the context's SurveyHandover (which says who
// owns it when).
constexpr UINT kSurveyReadyMessage = WM_USER + 1;

enum class MessageRoute {
    Create,            // WM_CREATE: the layout, failing the creation if it throws
    CloseRequest,      // WM_CLOSE: the close button of the page shown
    SystemClose,       // WM_SYSCOMMAND SC_CLOSE
    SystemCommand,     // any other WM_SYSCOMMAND: default handling, then the maximise buttons
    MinMaxInfo,        // WM_GETMINMAXINFO: the monitor's work area and the layout's limits
    NcActivate,        // WM_NCACTIVATE: NcActivateResult unless minimised
    NoFrame,           // WM_NCCALCSIZE, WM_NCPAINT: 0, the whole window is client area
    SurveyReady,       // kSurveyReadyMessage
    ProgressHandover,  // the worker's hand-over
    ProgramsTask,      // the search, close or ending of the programs in the way has news
    EscapeKey,         // WM_KEYDOWN of Esc (an edit window hands it on): the page's way out
    LayoutWindow,      // WM_DESTROY, WM_SIZE, WM_NCHITTEST and every other: the layout window
};

MessageRoute RouteMessage(UINT message, WPARAM wParam);

// WM_NCACTIVATE of a window that is not minimised: 1 (allow) when it is
// being deactivated, otherwise 0, so that no system frame is ever drawn.
inline LRESULT NcActivateResult(WPARAM active) { return active == 0 ? 1 : 0; }

// The maximised position and size are the work area of the window's monitor,
// relative to that monitor's origin; the layout's "mininfo" and "maxinfo"
// bound the tracking size where they are given (greater than 0).
void ApplyMinMaxInfo(MINMAXINFO& info, const MONITORINFO& monitor, SIZE minimum, SIZE maximum);

}  // namespace wizard
