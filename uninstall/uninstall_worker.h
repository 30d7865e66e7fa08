// The uninstall worker: the installation folder opened and checked first,
// then the maker's key and the shortcuts, the count and the removal of the
// files with one progress update per file (the installation's uninst.exe and
// configuration last), the entry in the list of installed programs, and the
// completion event and the switch to step 4. An uninstall cut short anywhere
// can so be run again from the list of programs. It never touches a window.
//
// Wiring in the window (UI thread):
//   handover = std::make_unique<uninstall::ProgressHandover>(hwnd);
//   uninstall::StartUninstallWorker({&context, handover.get(), &reporter});
//   window procedure: case uninstall::kProgressHandoverMessage:
//                         handover->Drain(page); return 0;
#pragma once

#include "uninstall/engine_interfaces.h"
#include "uninstall/uninstall_context.h"

namespace uninstall {

// What the worker needs; all three outlive the worker (the window and the
// context live until the process ends).
struct UninstallJob {
    const CUninstallContext* context = nullptr;
    IUninstallProgress* progress = nullptr;  // normally a ProgressHandover
    IUninstallReporter* reporter = nullptr;
};

// The worker body. When the installation folder cannot be opened or is not
// the folder of start-up, nothing is removed and the outcome says so, without
// a completion report. Otherwise the completion report and step 4 follow,
// whatever failed on the way.
void RunUninstall(const UninstallJob& job);

// Starts RunUninstall on a detached thread with the default stack size.
// False when no thread could be started.
bool StartUninstallWorker(const UninstallJob& job);

}  // namespace uninstall
