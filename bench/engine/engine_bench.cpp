// One measured removal of a prepared tree, in one of two ways:
//   engine_bench engine <dir>  the uninstall worker (clean-up, count, skip
//                              tests, progress through the hand-over to a
//                              real window) from its start until the window
//                              has applied the switch to step 4;
//   engine_bench floor <dir>   a plain recursive FindFirstFileW / DeleteFileW /
//                              RemoveDirectoryW loop, the least any walk costs.
// Prints the milliseconds, what reached the window, the processor time and peak
// memory. bench/engine/run.sh prepares the trees and takes the medians.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "base/unique_handle.h"
#include "bench/bench_timing.h"
#include "uninstall/progress_handover.h"
#include "uninstall/uninstall_context.h"
#include "uninstall/uninstall_worker.h"

namespace {

void PlainRemove(const std::wstring& directory) {
    WIN32_FIND_DATAW entry;
    base::unique_hfind search(::FindFirstFileW((directory + L"\\*.*").c_str(), &entry));
    if (!search) return;
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        const std::wstring path = directory + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            PlainRemove(path);
        } else {
            ::DeleteFileW(path.c_str());
        }
    } while (::FindNextFileW(search.get(), &entry));
    search.reset();  // the folder cannot go while it is being listed
    ::RemoveDirectoryW(directory.c_str());
}

// The progress page as the wizard shows it: a label whose text is set for
// every value applied.
class BenchPage : public uninstall::IUninstallPage {
public:
    explicit BenchPage(HWND label) : label_(label) {}
    void SetProgress(int percent, const std::wstring& percentText) override {
        lastPercent = percent;
        ++applied;
        ::SetWindowTextW(label_, percentText.c_str());
    }
    void ShowFinishedPage() override { finished = true; }
    void ShowNothingRemoved() override { finished = true; }
    int lastPercent = -1;
    int applied = 0;
    bool finished = false;

private:
    HWND label_;
};

class NoReports : public uninstall::IUninstallReporter {
public:
    void ReportFileNotDeleted(const std::wstring&) override { ++fileErrors; }
    void ReportUninstallFinished() override {}
    int fileErrors = 0;
};

struct BenchWindow {
    uninstall::ProgressHandover* handover = nullptr;
    BenchPage* page = nullptr;
    int wakeUps = 0;
};

LRESULT CALLBACK BenchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* bench = reinterpret_cast<BenchWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (bench != nullptr && message == uninstall::kProgressHandoverMessage) {
        ++bench->wakeUps;
        bench->handover->Drain(*bench->page);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Asks the window a question every 20 ms while the walk runs and keeps the
// longest wait for its answer.
class ResponsivenessProbe {
public:
    explicit ResponsivenessProbe(HWND window) : window_(window) {
        thread_.reset(::CreateThread(nullptr, 0, Run, this, 0, nullptr));  // the probe's own thread
    }
    ~ResponsivenessProbe() { Stop(); }
    void Stop() {
        if (!thread_) return;
        stop_ = true;
        ::WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }
    double longestMs = 0;
    int samples = 0;

private:
    static DWORD WINAPI Run(void* self) {
        auto* probe = static_cast<ResponsivenessProbe*>(self);
        while (!probe->stop_) {
            const double asked = bench::NowMs();
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutW(probe->window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
            const double waited = bench::NowMs() - asked;
            if (waited > probe->longestMs) probe->longestMs = waited;
            ++probe->samples;
            ::Sleep(20);
        }
        return 0;
    }
    HWND window_;
    base::unique_handle thread_;
    std::atomic<bool> stop_{false};  // set by the benchmark's thread, read by the probe's
};

int RunEngine(const std::wstring& directory) {
    CUninstallContext context(directory);  // reads installedFileList.txt
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BenchProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"EngineBenchWindow";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    400, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    HWND label = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window, nullptr,
                                   windowClass.hInstance, nullptr);
    uninstall::ProgressHandover handover(window);
    BenchPage page(label);
    BenchWindow bench{&handover, &page};
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bench));
    NoReports reports;

    ResponsivenessProbe probe(window);
    const double start = bench::NowMs();
    if (!uninstall::StartUninstallWorker({&context, &handover, &reports})) return 1;
    MSG message;
    while (!page.finished && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    const double elapsed = bench::NowMs() - start;
    probe.Stop();
    std::printf("engine ms=%.1f applied=%d last=%d wakeups=%d refused=%u errors=%d probes=%d longest-answer-ms=%.1f\n",
                elapsed, page.applied, page.lastPercent, bench.wakeUps, handover.RefusedWakeUps(), reports.fileErrors,
                probe.samples, probe.longestMs);
    return 0;
}

int RunFloor(const std::wstring& directory) {
    const double start = bench::NowMs();
    PlainRemove(directory);
    std::printf("floor ms=%.1f\n", bench::NowMs() - start);
    return 0;
}

void PrintPeakMemory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) {
        std::printf("peak private KiB=%lu peak working set KiB=%lu\n",
                    static_cast<unsigned long>(counters.PeakPagefileUsage / 1024),
                    static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024));
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: engine_bench engine|floor <directory>\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    const int result = mode == L"engine" ? RunEngine(argv[2]) : mode == L"floor" ? RunFloor(argv[2]) : 2;
    std::printf("process cpu-ms=%.1f\n", bench::ProcessorMs());
    PrintPeakMemory();
    std::fflush(stdout);
    return result;
}
