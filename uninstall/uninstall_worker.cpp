#include "uninstall/uninstall_worker.h"

#include <process.h>

#include <memory>
#include <utility>

#include "uninstall/cleanup.h"
#include "uninstall/file_removal.h"
#include "uninstall/install_folder.h"

namespace uninstall {

namespace {

// The installation directory opened for the walk, never through a link, and
// only when it is still the folder the context found at start-up; invalid
// otherwise, and then nothing is removed.
base::unique_hfile OpenInstallFolder(const CUninstallContext& context) {
    base::unique_hfile folder = OpenFolderNoFollow(context.InstallDir());
    FolderIdentity identity;
    if (!folder || !context.InstallFolderIdentity() || !ReadFolderIdentity(folder.get(), identity) ||
        identity != *context.InstallFolderIdentity()) {
        folder.reset();
    }
    return folder;
}

void RemoveInstalledFiles(const CUninstallContext& context, base::unique_hfile folder, IUninstallProgress& progress,
                          IUninstallReporter& reporter) {
    const UninstallConfig& config = context.Config();
    const SkipSet skipDirs(config.skipDirs.begin(), config.skipDirs.end());
    const SkipSet skipFiles(config.skipFiles.begin(), config.skipFiles.end());
    const RemovalSinks sinks{CountFiles(folder.get()), progress, reporter};
    int counter = 0;
    RemoveTree(std::move(folder), context.InstallDir(), counter, skipDirs, skipFiles, sinks);
}

// The uninstall worker thread: owns its copy of the job.
void __cdecl WorkerThread(void* argument) {
    std::unique_ptr<UninstallJob> job(static_cast<UninstallJob*>(argument));
    RunUninstall(*job);
}

}  // namespace

void RunUninstall(const UninstallJob& job) {
    // The folder is reached and known to be the one of start-up before
    // anything at all is removed: otherwise the game stays whole, its
    // shortcuts and its entry in the list of programs with it.
    base::unique_hfile folder;
    try {
        folder = OpenInstallFolder(*job.context);
    } catch (...) {
    }
    if (!folder) {
        job.progress->OnUninstallDone(UninstallOutcome::NothingRemoved);
        return;
    }
    try {
        CleanUpBeforeWalk(job.context->Config());
    } catch (...) {
    }
    try {
        RemoveInstalledFiles(*job.context, std::move(folder), *job.progress, *job.reporter);
    } catch (...) {  // out of memory deep in the walk: what is left stays
    }
    try {
        CleanUpAfterWalk(job.context->Config());
    } catch (...) {
    }
    // The completion event is queued before step 4 is handed over: a finish
    // clicked on step 4 must find it among the events the close waits for.
    try {
        job.reporter->ReportUninstallFinished();
    } catch (...) {
    }
    job.progress->OnUninstallDone(UninstallOutcome::Finished);
}

bool StartUninstallWorker(const UninstallJob& job) {
    auto copy = std::make_unique<UninstallJob>(job);
    if (_beginthread(WorkerThread, 0, copy.get()) == static_cast<uintptr_t>(-1)) return false;
    copy.release();  // the thread owns it now
    return true;
}

}  // namespace uninstall
