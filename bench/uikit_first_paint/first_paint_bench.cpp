// Times, for each program, the span from CreateProcess to the moment it says
// its window is completely painted; runs both alternately several times and
// prints the medians, with the steps each program marked on its way there.
//
//   uikit_first_paint_bench.exe [runs] [dpi]
//
// With a dpi, the screen's dpi (Wine's LogPixels, read by every program when
// it starts) is set to it for the runs and put back afterwards.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/module_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "bench/uikit_first_paint/first_paint_signal.h"
#include "tests/support/screen_dpi.h"

namespace {

// One start of a program: the milliseconds from CreateProcess to its first
// complete paint (negative when it never came), and the moments of the steps
// it marked on the way, in the same measure.
struct Start {
    double ms = -1;
    std::vector<std::pair<std::string, double>> steps;
};

Start TimeFirstPaint(const std::wstring& exe, const std::wstring& extra) {
    static int serial = 0;
    const std::wstring eventName = L"uikit-first-paint-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++serial);
    Start result;
    base::unique_handle painted(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    base::unique_handle stepsBlock(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                        sizeof(bench::StartSteps),
                                                        bench::StartStepsName(eventName).c_str()));
    base::unique_mapped_view stepsView(
        stepsBlock ? ::MapViewOfFile(stepsBlock.get(), FILE_MAP_READ, 0, 0, sizeof(bench::StartSteps)) : nullptr);
    if (!painted || !stepsView) return result;
    std::wstring commandLine = L"\"" + exe + L"\" " + eventName + extra;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return result;
    }
    base::unique_handle processHandle(process.hProcess);
    base::unique_handle threadHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(painted.get(), 30000);
    ::QueryPerformanceCounter(&end);
    if (::WaitForSingleObject(processHandle.get(), 10000) != WAIT_OBJECT_0) ::TerminateProcess(processHandle.get(), 1);
    if (waited != WAIT_OBJECT_0) return result;
    const auto sinceStart = [&](LONGLONG counter) {
        return 1000.0 * static_cast<double>(counter - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    };
    result.ms = sinceStart(end.QuadPart);
    // Written by the program before it set the event.
    const auto* steps = static_cast<const bench::StartSteps*>(stepsView.get());
    const LONG count = std::min(std::max(steps->count, 0L), bench::StartSteps::kMaxSteps);
    for (LONG i = 0; i < count; ++i) {
        const bench::StartSteps::Step& step = steps->steps[i];
        result.steps.emplace_back(std::string(step.name, strnlen(step.name, sizeof(step.name))),
                                  sinceStart(step.counter));
    }
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The runs of one program: their times to the first paint and their steps.
struct Runs {
    std::vector<double> ms;
    std::vector<std::string> stepOrder;
    std::map<std::string, std::vector<double>> steps;

    void Add(const Start& start) {
        ms.push_back(start.ms);
        for (const auto& [name, at] : start.steps) {
            if (steps.count(name) == 0) stepOrder.push_back(name);
            steps[name].push_back(at);
        }
    }
};

void PrintRuns(const char* label, const Runs& runs) {
    std::printf("%-28s median %7.1f ms   runs:", label, Median(runs.ms));
    for (double ms : runs.ms) std::printf(" %.0f", ms);
    std::printf("\n");
}

// Each step's median moment and the median time since the step before it
// (medians of each run's own difference, so the column is not a subtraction of medians).
void PrintSteps(const Runs& runs) {
    std::string previous;
    for (const std::string& name : runs.stepOrder) {
        const std::vector<double>& at = runs.steps.at(name);
        std::vector<double> since;
        if (!previous.empty()) {
            const std::vector<double>& before = runs.steps.at(previous);
            for (size_t i = 0; i < at.size() && i < before.size(); ++i) since.push_back(at[i] - before[i]);
        }
        std::printf("    %-22s at %7.1f ms", name.c_str(), Median(at));
        if (since.empty()) {
            std::printf("   (from the process start)\n");
        } else {
            std::printf("   +%6.1f ms\n", Median(since));
        }
        previous = name;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 9;
    const int dpi = argc > 2 ? _wtoi(argv[2]) : 0;
    std::unique_ptr<testing_support::ScopedScreenDpi> screenDpi;
    if (dpi > 0) {
        screenDpi = std::make_unique<testing_support::ScopedScreenDpi>(static_cast<DWORD>(dpi));
        if (!screenDpi->IsSet()) {
            std::fprintf(stderr, "cannot set the screen dpi\n");
            return 1;
        }
    }
    const std::wstring folder = base::DirectoryOf(base::ModuleFileName(nullptr));
    const std::wstring kit = folder + L"\\uikit_kit_window.exe";
    const std::wstring minimal = folder + L"\\uikit_minimal_window.exe";

    // One unmeasured start of each warms Wine's caches.
    TimeFirstPaint(minimal, L"");
    TimeFirstPaint(kit, L"");
    Runs kitRuns, minimalRuns, warmFontRuns;
    for (int i = 0; i < runs; ++i) {
        const Start m = TimeFirstPaint(minimal, L"");
        const Start k = TimeFirstPaint(kit, L"");
        const Start w = TimeFirstPaint(kit, L" --warm-fonts");
        if (m.ms < 0 || k.ms < 0 || w.ms < 0) {
            std::fprintf(stderr, "a program did not report its first paint\n");
            return 1;
        }
        minimalRuns.Add(m);
        kitRuns.Add(k);
        warmFontRuns.Add(w);
    }
    const int percent = dpi > 0 ? dpi * 100 / 96 : 100;
    std::printf("process start to first complete paint at %d %%, %d runs each (same Wine prefix)\n", percent, runs);
    PrintRuns("minimal Win32 800x495 scaled", minimalRuns);
    PrintSteps(minimalRuns);
    PrintRuns("kit window, page 1", kitRuns);
    PrintSteps(kitRuns);
    PrintRuns("  same, fonts warmed apart", warmFontRuns);
    std::printf("ratio kit / minimal at %d %%: %.2f (target at most %s)\n", percent,
                Median(kitRuns.ms) / Median(minimalRuns.ms), percent > 100 ? "1.3" : "1.2");
    std::fflush(stdout);
    TimeFirstPaint(kit, L" --hover");
    return 0;
}
