// What a request to close the wizard does, by the page shown and by where the
// request came from. Kept apart from the window so that every case is a table
// entry, not a run of the whole program.
//
// While the uninstall runs (page 3) nothing closes the wizard: the registry
// entry and the shortcuts are already gone and the walk may have removed the
// uninstaller itself, so ending then would leave a game that can neither be
// found in the list of installed programs nor uninstalled again.
#pragma once

namespace wizard {

enum class CloseSource {
    CloseButton,    // the skin's close button
    CloseMessage,   // WM_CLOSE: the task manager, taskkill without /F, a launcher
    SystemCommand,  // SC_CLOSE: Alt+F4, the system menu
};

enum class CloseAction {
    Ignore,                   // the uninstall is running
    QuitAtOnce,               // end the message loop, nothing else
    CloseWizard,              // the close sequence (self-delete at step 4)
    ReportCancelAndClose,     // "12050000", then the close sequence
};

// `step` is the wizard's step: 0 (or 1) farewell page, 2 questionnaire,
// 3 progress, 4 finished. A close message acts like the close button.
CloseAction ActionForClose(int step, CloseSource source);

}  // namespace wizard
