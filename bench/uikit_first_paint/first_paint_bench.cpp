// Times, for each program, the span from CreateProcess to the moment it says
// its window is completely painted; runs both alternately several times and
// prints the medians.
//
//   uikit_first_paint_bench.exe [runs] [dpi]
//
// With a dpi, the screen's dpi (Wine's LogPixels, read by every program when
// it starts) is set to it for the runs and put back afterwards.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "base/module_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/screen_dpi.h"

namespace {

// Milliseconds to the first paint, or a negative number when it never came.
double TimeFirstPaint(const std::wstring& exe, const std::wstring& extra) {
    static int serial = 0;
    const std::wstring eventName = L"uikit-first-paint-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++serial);
    base::unique_handle painted(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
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
        return -1;
    }
    base::unique_handle processHandle(process.hProcess);
    base::unique_handle threadHandle(process.hThread);
    const DWORD waited = ::WaitForSingleObject(painted.get(), 30000);
    ::QueryPerformanceCounter(&end);
    if (::WaitForSingleObject(processHandle.get(), 10000) != WAIT_OBJECT_0) ::TerminateProcess(processHandle.get(), 1);
    if (waited != WAIT_OBJECT_0) return -1;
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintRuns(const char* label, const std::vector<double>& runs) {
    std::printf("%-28s median %7.1f ms   runs:", label, Median(runs));
    for (double ms : runs) std::printf(" %.0f", ms);
    std::printf("\n");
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
    std::vector<double> kitRuns, minimalRuns, warmFontRuns;
    for (int i = 0; i < runs; ++i) {
        const double m = TimeFirstPaint(minimal, L"");
        const double k = TimeFirstPaint(kit, L"");
        const double w = TimeFirstPaint(kit, L" --warm-fonts");
        if (m < 0 || k < 0 || w < 0) {
            std::fprintf(stderr, "a program did not report its first paint\n");
            return 1;
        }
        minimalRuns.push_back(m);
        kitRuns.push_back(k);
        warmFontRuns.push_back(w);
    }
    const int percent = dpi > 0 ? dpi * 100 / 96 : 100;
    std::printf("process start to first complete paint at %d %%, %d runs each (same Wine prefix)\n", percent, runs);
    PrintRuns("minimal Win32 800x495 scaled", minimalRuns);
    PrintRuns("kit window, page 1", kitRuns);
    PrintRuns("  same, fonts warmed apart", warmFontRuns);
    std::printf("ratio kit / minimal at %d %%: %.2f (target at most %s)\n", percent,
                Median(kitRuns) / Median(minimalRuns), percent > 100 ? "1.3" : "1.2");
    std::fflush(stdout);
    TimeFirstPaint(kit, L" --hover");
    return 0;
}
