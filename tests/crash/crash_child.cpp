// A program that crashes on purpose, for the crash-dump tests. It writes the
// id of the thread that is about to crash into "thread.txt" in its current
// directory, then:
//   crash_child service   crashes inside a statistics service operation
//   crash_child before    crashes before any statistics service call
//   crash_child loaded    writes "before=B after=A" into "dbghelp.txt": whether
//                         DbgHelp is loaded before and after the filter is
//                         installed (1 or 0), then ends with 0
//   crash_child direct    makes the filter the unhandled-exception filter
//                         without installing it (DbgHelp never loaded), then
//                         crashes
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/unique_handle.h"
#include "crash/crash_dump.h"
#include "stats/data_statistics.h"

namespace {

void WriteThreadId() {
    const base::unique_file file(std::fopen("thread.txt", "w"));
    if (file) std::fprintf(file.get(), "%lu\n", static_cast<unsigned long>(::GetCurrentThreadId()));
}

int DbgHelpLoaded() { return ::GetModuleHandleW(L"dbghelp.dll") != nullptr ? 1 : 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    WriteThreadId();
    if (std::strcmp(argv[1], "service") == 0) {
        IDataStatisticsUser* service = nullptr;
        CreateDataStatistics(kDataStatisticsInterfaceId, &service);
        if (service == nullptr) return 3;
        int flags = 0;
        // An info pointer into unmapped memory: reading it faults inside the
        // operation, after the operation has installed its filter.
        service->SubmitEventInst("12040000", reinterpret_cast<const char*>(16), &flags);
        return 4;
    }
    if (std::strcmp(argv[1], "loaded") == 0) {
        const int before = DbgHelpLoaded();
        crash::InstallCrashDumpFilter();
        const base::unique_file file(std::fopen("dbghelp.txt", "w"));
        if (!file) return 3;
        std::fprintf(file.get(), "before=%d after=%d", before, DbgHelpLoaded());
        return 0;
    }
    if (std::strcmp(argv[1], "direct") == 0) {
        ::SetUnhandledExceptionFilter(crash::WriteCrashDump);
        *static_cast<volatile int*>(nullptr) = 1;
        return 5;
    }
    if (std::strcmp(argv[1], "before") == 0) {
        *static_cast<volatile int*>(nullptr) = 1;
        return 5;
    }
    return 2;
}
