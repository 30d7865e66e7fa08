// Every operation of the statistics service starts here: the crash-dump
// filter is put in place (so a crash inside the service leaves a minidump),
// and no exception leaves the operation.
#pragma once

#include "crash/crash_dump.h"
#include "stats/result_codes.h"

namespace stats {

namespace testing {
// Runs at the start of every guarded operation's work when set; tests use it
// to make the work throw.
extern void (*beforeWorkHook)();
}  // namespace testing

// Runs `work` and returns its result, or kException when it throws.
template <typename Work>
int RunGuarded(Work&& work) noexcept {
    crash::InstallCrashDumpFilter();
    try {
        if (testing::beforeWorkHook != nullptr) testing::beforeWorkHook();
        return work();
    } catch (...) {
        return kException;
    }
}

// The same for operations without a result: an exception is dropped.
template <typename Work>
void RunGuardedVoid(Work&& work) noexcept {
    RunGuarded([&] {
        work();
        return 0;
    });
}

}  // namespace stats
