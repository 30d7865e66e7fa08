// What the check of the installation folder costs at start-up: the first
// check in a new process (as the program makes it, COM initialised, nothing
// cached), then the median of later checks in the same process, on a game
// folder that is allowed (the whole set of folders is gathered and nothing
// stops early). Prints figures; run on demand (bench/protected_folders/run.sh).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "bench/bench_timing.h"
#include "uninstall/install_folder.h"
#include "uninstall/protected_folders.h"
#include "uninstall/system_folder_paths.h"

namespace {

constexpr int kRounds = 11;

uninstall::InstallFolderVerdict CheckOnce(const std::wstring& folder) {
    const base::unique_hfile handle = uninstall::OpenFolderNoFollow(folder);
    return uninstall::CheckInstallFolder(folder, handle.get());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: protected_folders_bench <game folder>\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const base::ScopedCoInitialize com;  // as the program's entry point does before the check
    uninstall::InstallFolderVerdict verdict = uninstall::InstallFolderVerdict::Allowed;
    const double first = bench::TimeMs([&] { verdict = CheckOnce(folder); });
    std::vector<double> later;
    for (int round = 0; round < kRounds; ++round) later.push_back(bench::TimeMs([&] { CheckOnce(folder); }));
    size_t paths = 0;
    const double gather = bench::TimeMs([&] { paths = uninstall::ProtectedFolderPaths().size(); });
    std::printf("verdict=%d first-ms=%.1f median-ms=%.1f paths=%zu paths-ms=%.1f\n", static_cast<int>(verdict), first,
                bench::Median(later), paths, gather);
    return verdict == uninstall::InstallFolderVerdict::Allowed ? 0 : 1;
}
