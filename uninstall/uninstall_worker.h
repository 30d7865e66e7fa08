// The uninstall worker: registry keys and shortcuts first, then the count and
// the removal of the files with one progress update per file, then the
// completion event and the switch to step 4. It never touches a window.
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

// The worker body. The completion report and step 4 follow in every case,
// whatever failed before.
void RunUninstall(const UninstallJob& job);

// Starts RunUninstall on a detached thread with the default stack size.
// False when no thread could be started.
bool StartUninstallWorker(const UninstallJob& job);

}  // namespace uninstall
