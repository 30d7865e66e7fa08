#include "uninstall/uninstall_worker.h"

#include <process.h>

#include <memory>

#include "uninstall/file_removal.h"

namespace uninstall {

namespace {

void RemoveInstalledFiles(const CUninstallContext& context, IUninstallProgress& progress,
                          IUninstallReporter& reporter) {
    const UninstallConfig& config = context.Config();
    const SkipSet skipDirs(config.skipDirs.begin(), config.skipDirs.end());
    const SkipSet skipFiles(config.skipFiles.begin(), config.skipFiles.end());
    const RemovalSinks sinks{CountFiles(context.InstallDir()), progress, reporter};
    int counter = 0;
    RemoveTree(context.InstallDir(), counter, skipDirs, skipFiles, sinks);
}

// The uninstall worker thread: owns its copy of the job.
void __cdecl WorkerThread(void* argument) {
    std::unique_ptr<UninstallJob> job(static_cast<UninstallJob*>(argument));
    RunUninstall(*job);
}

}  // namespace

void RunUninstall(const UninstallJob& job) {
    try {
        job.context->CleanUp();
    } catch (...) {
    }
    try {
        RemoveInstalledFiles(*job.context, *job.progress, *job.reporter);
    } catch (...) {  // out of memory deep in the walk: what is left stays
    }
    // The completion event is queued before step 4 is handed over: a finish
    // clicked on step 4 must find it among the events the close waits for.
    try {
        job.reporter->ReportUninstallFinished();
    } catch (...) {
    }
    job.progress->OnUninstallDone();
}

bool StartUninstallWorker(const UninstallJob& job) {
    auto copy = std::make_unique<UninstallJob>(job);
    if (_beginthread(WorkerThread, 0, copy.get()) == static_cast<uintptr_t>(-1)) return false;
    copy.release();  // the thread owns it now
    return true;
}

}  // namespace uninstall
