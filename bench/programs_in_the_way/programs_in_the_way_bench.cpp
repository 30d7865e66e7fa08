// The search for programs in the way on a machine with many open handles:
// first what each step of asking one file handle costs, then it starts a
// number of its own copies that each hold thousands of file handles outside
// the game folder (every one must be duplicated and asked for its name) and
// one that holds a game file, times the whole search and says whether it fits
// its deadline. Prints figures; run on demand (bench/programs_in_the_way/run.sh).
//   programs_in_the_way_bench.exe [processes] [handles-each]
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "bench/bench_timing.h"
#include "machine/programs_in_the_way.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

// A copy started as "hog <file> <count> <event>": opens `file` `count` times
// and makes as many events (handles that are not files, which the search
// must pass over cheaply), signals the event and waits to be ended.
int Hog(const wchar_t* file, int count, const wchar_t* eventName) {
    std::vector<base::unique_hfile> handles;
    std::vector<base::unique_handle> events;
    for (int i = 0; i < count; ++i) {
        events.emplace_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        handles.emplace_back(::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_ALWAYS, 0, nullptr));
        if (!handles.back()) return 3;
    }
    const base::unique_handle ready(::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName));
    if (!ready || !::SetEvent(ready.get())) return 4;
    ::Sleep(INFINITE);
    return 0;
}

struct Hogs {
    std::vector<testing_support::StartedProcess> processes;
    ~Hogs() {
        for (const auto& hog : processes) ::TerminateProcess(hog.process.get(), 0);
    }
};

bool StartHog(Hogs& hogs, const std::wstring& file, int count, int number) {
    const std::wstring eventName = L"Local\\programs-in-the-way-bench-" + std::to_wstring(::GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(number);
    const base::unique_handle ready(::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!ready) return false;
    hogs.processes.push_back(testing_support::StartProcess(
        testing_support::SelfPath(), L"hog \"" + file + L"\" " + std::to_wstring(count) + L" " + eventName));
    const auto& hog = hogs.processes.back();
    const HANDLE waits[2] = {ready.get(), hog.process.get()};
    return hog.process && ::WaitForMultipleObjects(2, waits, FALSE, 120000) == WAIT_OBJECT_0;
}

using QueryObject = LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
constexpr ULONG kObjectNameInformation = 1;

// Where the time goes for one file handle: each step the search may take,
// timed over `count` handles of one file of this process (duplicated from
// this process, so no other process's lock or scheduling enters the figure).
void PrintStepCosts(const std::wstring& file, int count) {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto queryObject = reinterpret_cast<QueryObject>(::GetProcAddress(ntdll, "NtQueryObject"));
    std::vector<base::unique_hfile> handles;
    for (int i = 0; i < count; ++i) {
        handles.emplace_back(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
        if (!handles.back()) return;
    }
    const base::unique_handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const double call = bench::TimeMs([&] {
        for (int i = 0; i < count; ++i) ::WaitForSingleObject(event.get(), 0);
    });
    std::vector<base::unique_handle> copies(handles.size());
    double duplicate = 0, fileType = 0, objectName = 0, dosName = 0, ntName = 0, close = 0;
    std::vector<wchar_t> name(4096);
    for (size_t i = 0; i < handles.size(); ++i) {
        duplicate += bench::TimeMs([&] {
            ::DuplicateHandle(::GetCurrentProcess(), handles[i].get(), ::GetCurrentProcess(), copies[i].put(), 0,
                              FALSE, DUPLICATE_SAME_ACCESS);
        });
        fileType += bench::TimeMs([&] { ::GetFileType(copies[i].get()); });
        objectName += bench::TimeMs([&] {
            ULONG length = 0;
            queryObject(copies[i].get(), kObjectNameInformation, name.data(),
                        static_cast<ULONG>(name.size() * sizeof(wchar_t)), &length);
        });
        dosName += bench::TimeMs([&] {
            ::GetFinalPathNameByHandleW(copies[i].get(), name.data(), static_cast<DWORD>(name.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        });
        ntName += bench::TimeMs([&] {
            ::GetFinalPathNameByHandleW(copies[i].get(), name.data(), static_cast<DWORD>(name.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
        });
        close += bench::TimeMs([&] { copies[i].reset(); });
    }
    const double us = 1000.0 / count;
    std::printf("one system call that does nothing (a wait of 0 ms): %.1f us\n", call * us);
    std::printf("per file handle: DuplicateHandle %.1f us, GetFileType %.1f us, NtQueryObject(name) %.1f us, "
                "GetFinalPathNameByHandleW DOS %.1f us, NT %.1f us, CloseHandle %.1f us\n",
                duplicate * us, fileType * us, objectName * us, dosName * us, ntName * us, close * us);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && std::wstring(argv[1]) == L"hog") return Hog(argv[2], _wtoi(argv[3]), argv[4]);
    const int processes = argc > 1 ? _wtoi(argv[1]) : 10;
    const int handlesEach = argc > 2 ? _wtoi(argv[2]) : 400;

    testing_support::ScratchDir game(L"game");
    testing_support::ScratchDir elsewhere(L"other");
    if (!testing_support::WriteBytes(game / L"data.pak", "pak") ||
        !testing_support::WriteBytes(elsewhere / L"cache.bin", "bin")) {
        std::fprintf(stderr, "cannot write the scratch files\n");
        return 1;
    }
    PrintStepCosts(elsewhere / L"cache.bin", 2000);

    Hogs hogs;
    const double startMs = bench::TimeMs([&] {
        for (int i = 0; i < processes; ++i) {
            if (!StartHog(hogs, elsewhere / L"cache.bin", handlesEach, i)) return;
        }
        StartHog(hogs, game / L"data.pak", 1, processes);
    });
    if (hogs.processes.size() != static_cast<size_t>(processes) + 1) {
        std::fprintf(stderr, "could not start the handle holders\n");
        return 1;
    }
    std::printf("%d processes holding %d file handles (and as many events) each outside the folder, one holding a game file "
                "(started in %.0f ms)\n",
                processes, handlesEach, startMs);

    // One search first, not timed: the processes just started are still
    // settling in, and the search's own libraries load on their first use.
    machine::FindProgramsInTheWay(game.Path(), std::chrono::seconds(60));

    // The whole search, without a deadline that cuts it short.
    std::vector<double> full;
    size_t found = 0;
    for (int run = 0; run < 5; ++run) {
        machine::ProgramsInTheWay result;
        full.push_back(bench::TimeMs(
            [&] { result = machine::FindProgramsInTheWay(game.Path(), std::chrono::seconds(60)); }));
        found = result.programs.size();
    }
    const long long deadlineMs = static_cast<long long>(machine::kProgramSearchDeadline.count());
    std::printf("whole search: median %.0f ms, slowest %.0f ms of 5 (deadline %lld ms); %zu program(s) found; "
                "%.0f us per foreign file handle\n",
                bench::Median(full), *std::max_element(full.begin(), full.end()), deadlineMs, found,
                1000.0 * bench::Median(full) / (static_cast<double>(processes) * handlesEach + 1));

    // With the program's own deadline: the caller's wait, and whether the search finished within it.
    int complete = 0;
    std::vector<double> waits;
    for (int run = 0; run < 5; ++run) {
        machine::ProgramsInTheWay result;
        waits.push_back(bench::TimeMs([&] { result = machine::FindProgramsInTheWay(game.Path()); }));
        if (result.complete) ++complete;
        // A search cut off by its deadline goes on in the background: let it
        // end before the next is timed.
        ::Sleep(static_cast<DWORD>(bench::Median(full)) + 100);
    }
    std::printf("with the %lld ms deadline: caller waited median %.0f ms, slowest %.0f ms; %d of 5 complete\n",
                deadlineMs, bench::Median(waits),
                *std::max_element(waits.begin(), waits.end()), complete);
    return 0;
}
