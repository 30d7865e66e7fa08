// Where a message to a kit window came from, and which messages a window
// may take from where. The program runs elevated, and any program of the
// desktop can send or post any message to its windows with any parameters.
// The system itself sends the messages of a window's creation and
// destruction and those that carry a pointer (sizes, positions, texts, a new
// scale) and never posts them: a posted one is always somebody else's, and
// its parameters are whatever that program chose.
//
// Two stages keep such messages away from the windows:
//   - a filter on the thread's message retrieval (a WH_GETMESSAGE hook, so
//     that every message loop of the thread is covered: the kit's, a message
//     box's, a modal move, COM's) turns every posted sent-only message into
//     WM_NULL before it is dispatched;
//   - the kit's window procedure takes the messages of creation and
//     destruction and the new scale only from the window's own thread (the
//     system sends them from there; another thread's send is not the
//     system's), and creation only while the window's own creation runs.
#pragma once

#include <windows.h>

namespace uikit {

// WM_DPICHANGED (Windows 8.1 and later): the new dpi in the low word of
// wParam, the rectangle the system suggests at that scale in lParam.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// Messages the system only ever sends, and whose posting is therefore always
// another program's: creation and destruction, and the messages whose
// parameters the kit or the default window procedure reads as pointers.
bool IsSentOnlyMessage(UINT message);

enum class MessageSender {
    ThisThread,   // sent by the window's own thread (the system's sends come from there)
    OtherThread,  // sent by another thread, of this process or another
};

// The sender of the message the calling window procedure handles now.
MessageSender CurrentMessageSender();

// Whether the kit's window procedure hands the message to its window:
// creation only from the window's own thread while its own creation runs;
// destruction and a new scale only from the window's own thread; every
// other message from anywhere. Posted sent-only messages never get this far
// (FilterPostedSentOnlyMessages).
bool WindowTakesMessage(UINT message, MessageSender sender, bool ownCreationRunning);

// Installs, once for the calling thread, the filter that turns each posted
// sent-only message into WM_NULL as any message loop of the thread retrieves
// it; it stays until the thread ends. False when the system refused it.
bool FilterPostedSentOnlyMessages();

// Whether the dpi and the rectangle of a WM_DPICHANGED can be used: a scale
// the kit draws at, and a rectangle of a size a window at that scale can
// have (not empty, not beyond `largestSide` pixels either way).
bool IsUsableDpiChange(int dpi, const RECT& suggested, int largestSide);

}  // namespace uikit
