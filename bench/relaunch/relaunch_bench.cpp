// The first process of a start without arguments, measured: uninst.exe is
// copied into a scratch game folder and started from there with no command
// line, as a shortcut starts it. While it copies itself and starts the copy,
// its peak working set is read every millisecond (Wine can tell it only
// while the process lives; the peak only grows, so the last reading is the
// peak up to the start of the copy, which is where the copying ends). The
// copy it started is ended without showing a wizard (its game folder has no
// configuration, so it waits at its error box).
//   relaunch_bench <uninst.exe> [rounds]
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "bench/bench_timing.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

struct Round {
    SIZE_T peakWorkingSet = 0;
    SIZE_T peakPrivate = 0;
    double ms = 0;
};

// The processes the first one started (the copy), ended and waited for.
void EndChildrenOf(DWORD parent) {
    base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID != parent) continue;
        base::unique_handle child(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!child) continue;
        ::TerminateProcess(child.get(), 0);
        ::WaitForSingleObject(child.get(), 10000);
    }
}

Round MeasureOnce(const std::wstring& program) {
    Round round;
    testing_support::StartedProcess first = testing_support::StartProcess(program, L"");
    if (!first.process) return round;
    const double start = bench::NowMs();
    while (::WaitForSingleObject(first.process.get(), 1) == WAIT_TIMEOUT) {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        if (!::GetProcessMemoryInfo(first.process.get(), &counters, sizeof(counters))) continue;
        if (counters.PeakWorkingSetSize > round.peakWorkingSet) round.peakWorkingSet = counters.PeakWorkingSetSize;
        if (counters.PeakPagefileUsage > round.peakPrivate) round.peakPrivate = counters.PeakPagefileUsage;
    }
    round.ms = bench::NowMs() - start;
    EndChildrenOf(first.id);
    return round;
}

double MiB(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: relaunch_bench <uninst.exe> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    testing_support::ScratchDir game(L"relaunch-bench");
    const std::wstring program = game / L"uninst.exe";
    if (!::CopyFileW(argv[1], program.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy the program\n");
        return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExW(program.c_str(), GetFileExInfoStandard, &data);
    const SIZE_T fileSize = data.nFileSizeLow;

    std::vector<double> workingSets, privates, times;
    for (int i = 0; i < rounds; ++i) {
        const Round round = MeasureOnce(program);
        std::printf("round %d: peak working set %.1f MiB, peak private %.1f MiB, %.0f ms\n", i + 1,
                    MiB(round.peakWorkingSet), MiB(round.peakPrivate), round.ms);
        workingSets.push_back(MiB(round.peakWorkingSet));
        privates.push_back(MiB(round.peakPrivate));
        times.push_back(round.ms);
    }
    const double workingSet = bench::Median(workingSets);
    std::printf("uninst.exe: %.1f MiB\n", MiB(fileSize));
    std::printf("median peak working set of the first process: %.1f MiB (file + %.1f MiB)\n", workingSet,
                workingSet - MiB(fileSize));
    std::printf("median peak private memory of the first process: %.1f MiB\n", bench::Median(privates));
    std::printf("median time from start to its end: %.0f ms\n", bench::Median(times));
    return 0;
}
