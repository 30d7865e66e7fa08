// Figures of the release (scripts/release.sh) beside the floor, a minimal
// 32-bit window program that relaunches itself once (relaunching_window.cpp):
// the size of the file and of its resources (all of them, the skin, the
// font); the time from the start without arguments to the relaunched
// process's window being visible; the private memory of that process once it
// has shown its first page (its message loop is idle). Medians of `runs`.
//   release_bench.exe <release uninst.exe> <floor program> [runs]
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "bench/bench_timing.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

// Upper limit for each wait of a start: for the window to appear, for its process to become idle,
// and for both processes to end.
constexpr DWORD kWindowWaitMs = 60000;

struct Sizes {
    double file = 0;
    double resources = 0;
    double skin = 0;
    double font = 0;
};

// Size in bytes, or 0 when the file's attributes cannot be read; wmain takes 0 as unreadable and
// stops before any run.
double FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined. With high 1 and low 5 the result is 4294967301.
    return static_cast<double>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// A resource the module does not have counts as 0 bytes, which PrintRow shows as a dash in the
// floor's column. FindResourceW takes the name before the type, the reverse of this function's
// order.
double ResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module, name, type);
    return found == nullptr ? 0 : static_cast<double>(::SizeofResource(module, found));
}

// `total` carries the address of the double that MeasureSizes wants filled, passed through both
// enumerations as an integer. It must be a double's address, because the cast here is unchecked.
BOOL CALLBACK AddNamed(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR total) {
    *reinterpret_cast<double*>(total) += ResourceBytes(module, type, name);
    // TRUE keeps the enumeration going; FALSE would leave the remaining names out of the sum.
    return TRUE;
}

// The outer half of the walk: for each type it enumerates the names and hands the same running
// total on to AddNamed.
BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR total) {
    ::EnumResourceNamesW(module, type, &AddNamed, total);
    return TRUE;
}

Sizes MeasureSizes(const std::wstring& program) {
    Sizes sizes;
    sizes.file = FileBytes(program);
    // Loaded as data, so no code of the measured program runs. If this fails, the file size is
    // still returned and the resource figures stay 0.
    base::unique_hmodule module(
        ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return sizes;
    ::EnumResourceTypesW(module.get(), &AddType, reinterpret_cast<LONG_PTR>(&sizes.resources));
    sizes.skin = ResourceBytes(module.get(), L"ZIPRES", MAKEINTRESOURCEW(101));
    sizes.font = ResourceBytes(module.get(), L"FONTRES", MAKEINTRESOURCEW(103));
    return sizes;
}

// State shared by the two window callbacks: CollectWindows fills `known` before the start,
// FindNewWindow then reports the first match outside it in `found`.
struct WindowSearch {
    std::wstring className;
    std::set<HWND> known;
    HWND found = nullptr;
};

BOOL CALLBACK FindNewWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (search->className != name || !::IsWindowVisible(window)) return TRUE;
    // A window that was there before the start, perhaps left by another instance, must not end the
    // measurement.
    if (search->known.count(window) != 0) return TRUE;
    search->found = window;
    // Stops the enumeration at the first match. EnumWindows then returns FALSE as well, so the
    // caller looks at `found` and not at the return value.
    return FALSE;
}

// Hidden windows are collected too, so that an old one that becomes visible during the run is not
// taken for the new one.
BOOL CALLBACK CollectWindows(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (search->className == name) search->known.insert(window);
    return TRUE;
}

struct StartFigures {
    // Negative means that no window was seen; Runs::Add leaves such a start out.
    double windowMs = -1;
    double privateBytes = 0;
};

// Starts `program` without arguments from `folder` and waits for a new
// visible window of `className`: the relaunched process's. That process is
// ended afterwards.
StartFigures MeasureStart(const std::wstring& program, const std::wstring& folder, const std::wstring& className) {
    StartFigures figures;
    WindowSearch search;
    search.className = className;
    ::EnumWindows(&CollectWindows, reinterpret_cast<LPARAM>(&search));
    // The clock starts before the first process is created, so the time covers both process starts
    // and the relaunch between them.
    const double start = bench::NowMs();
    testing_support::StartedProcess first = testing_support::StartProcess(program, L"", folder);
    if (!first.process) return figures;
    while (search.found == nullptr && bench::NowMs() - start < kWindowWaitMs) {
        ::EnumWindows(&FindNewWindow, reinterpret_cast<LPARAM>(&search));
        // The pause leaves the processor to the programs being timed; it also limits how finely
        // the window time is resolved.
        if (search.found == nullptr) ::Sleep(1);
    }
    if (search.found == nullptr) return figures;
    figures.windowMs = bench::NowMs() - start;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(search.found, &processId);
    base::unique_handle second(::OpenProcess(
        PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!second) return figures;
    ::WaitForInputIdle(second.get(), kWindowWaitMs);
    // The commit charge of the process: its private memory (Wine leaves
    // PrivateUsage of the extended counters empty; on Windows both agree).
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    // Read while the process is still alive and idle, hence before it is terminated below.
    if (::GetProcessMemoryInfo(second.get(), &counters, sizeof(counters))) {
        figures.privateBytes = static_cast<double>(counters.PagefileUsage);
    }
    ::TerminateProcess(second.get(), 0);
    ::WaitForSingleObject(second.get(), kWindowWaitMs);
    // Both processes are waited for before returning, so that they do not run into the next
    // measurement.
    testing_support::WaitForExit(first, kWindowWaitMs);
    return figures;
}

// A game's folder as the installer leaves it: uninst.exe and its
// configuration, whose survey address no server listens on.
bool PlaceGame(const std::wstring& release, const testing_support::ScratchDir& scratch, std::wstring& program) {
    const std::wstring game = scratch / L"game";
    program = game + L"\\uninst.exe";
    const std::wstring config =
        L"[game]\r\nchsName=测试游戏\r\nenName=ReleaseBenchGame\r\nGameid=4711\r\nGversion=1.0\r\n"
        L"website=https://127.0.0.1/\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/survey/\r\n"
        L"[SkipDir]\r\ntotalnum=0\r\n[SkipFile]\r\ntotalnum=0\r\n[shortcut]\r\ntotalnum=0\r\n";
    // The order matters: the folder must exist before the program and its configuration go into
    // it, and the first failure skips the rest. The temp folder is the one wmain sets as TEMP for
    // the release's start.
    return ::CreateDirectoryW(game.c_str(), nullptr) && ::CreateDirectoryW((scratch / L"temp").c_str(), nullptr) &&
           ::CopyFileW(release.c_str(), program.c_str(), FALSE) &&
           testing_support::WriteUtf16File(game + L"\\installedFileList.txt", config);
}

// Both lists grow together, so entry i of each belongs to the same start.
struct Runs {
    std::vector<double> windowMs;
    std::vector<double> privateBytes;
    void Add(const StartFigures& figures) {
        if (figures.windowMs < 0) return;
        windowMs.push_back(figures.windowMs);
        privateBytes.push_back(figures.privateBytes);
    }
};

// `unit` only scales the printed figures; the ratio comes from the raw values. With release
// 3145728, floor 1048576 and a unit of 1048576 the row reads 3.00, 1.00 and 3.00x.
void PrintRow(const char* what, double release, double floor, double unit, const char* unitName) {
    // A floor of 0, such as a resource it lacks, has no ratio; dashes avoid the division by zero.
    if (floor > 0) {
        std::printf("%-34s %10.2f %-3s %10.2f %-3s %8.2fx\n", what, release / unit, unitName, floor / unit, unitName,
                    release / floor);
    } else {
        std::printf("%-34s %10.2f %-3s %14s %9s\n", what, release / unit, unitName, "-", "-");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: release_bench <release uninst.exe> <floor program> [runs]\n");
        return 2;
    }
    const std::wstring release = argv[1];
    const std::wstring floorProgram = argv[2];
    const int runs = argc > 3 ? _wtoi(argv[3]) : 9;

    const Sizes releaseSizes = MeasureSizes(release);
    const Sizes floorSizes = MeasureSizes(floorProgram);
    if (releaseSizes.file == 0 || floorSizes.file == 0) {
        std::fprintf(stderr, "release_bench: cannot read the programs\n");
        return 1;
    }

    Runs releaseRuns;
    Runs floorRuns;
    // Each round starts the release and then the floor, so that a change in the machine's load
    // weighs on both alike.
    for (int run = 0; run < runs; ++run) {
        testing_support::ScratchDir scratch(L"rb");
        std::wstring program;
        if (!PlaceGame(release, scratch, program)) {
            std::fprintf(stderr, "release_bench: cannot place the game\n");
            return 1;
        }
        {
            // A child takes its environment when it is created, so TEMP has to be set around the
            // start. The block ends before the floor program is started.
            testing_support::ScopedEnvironment temp(L"TEMP", scratch / L"temp");
            releaseRuns.Add(MeasureStart(program, scratch / L"game", L"UIMainFrame"));
        }
        // The class name must match the one relaunching_window.cpp registers, otherwise the search
        // runs until its time limit.
        floorRuns.Add(MeasureStart(floorProgram, scratch.Path(), L"RelaunchingFloorWindow"));
    }
    // Single starts without a window are dropped; only a program with none at all ends the
    // benchmark here, before a median of an empty list is asked for.
    if (releaseRuns.windowMs.empty() || floorRuns.windowMs.empty()) {
        std::fprintf(stderr, "release_bench: no window appeared\n");
        return 1;
    }

    constexpr double kMb = 1048576.0;
    std::printf("%-34s %14s %14s %9s\n", "", "release", "floor", "ratio");
    PrintRow("file", releaseSizes.file, floorSizes.file, kMb, "MB");
    PrintRow("resources", releaseSizes.resources, floorSizes.resources, kMb, "MB");
    PrintRow("  skin archive (ZIPRES 101)", releaseSizes.skin, floorSizes.skin, kMb, "MB");
    PrintRow("  font (FONTRES 103)", releaseSizes.font, floorSizes.font, kMb, "MB");
    PrintRow("start -> window visible (median)", bench::Median(releaseRuns.windowMs), bench::Median(floorRuns.windowMs),
             1.0, "ms");
    PrintRow("page-1 private memory (median)", bench::Median(releaseRuns.privateBytes),
             bench::Median(floorRuns.privateBytes), kMb, "MB");
    // These counts can be lower than the runs asked for, because starts without a window are left
    // out.
    std::printf("(%zu and %zu runs)\n", releaseRuns.windowMs.size(), floorRuns.windowMs.size());
    return 0;
}
