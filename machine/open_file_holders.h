// The two ways of finding which processes hold files inside a folder open:
// the system's extended handle list and the Restart Manager. Both are given
// the processes that may be listed and report the ids of those found.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/unique_handle.h"

namespace machine {

// A process the search may list, opened by it.
struct CandidateProcess {
    DWORD processId = 0;
    std::uint64_t startTime = 0;
    base::unique_handle handle;  // with the right to duplicate its handles, when granted
};

// Called with the index into the candidates of each holder found, once per
// holder; by the handle list from several threads at once.
using HolderFound = std::function<void(size_t candidate)>;

// Walks the extended handle list on a few threads: each file handle of a
// candidate is duplicated here and, when it is a disk file, compared by its
// name with the folder (`folderFinalPath` is its final path). Stops early
// when `stop` is set.
void FindHoldersInHandleList(const std::vector<CandidateProcess>& candidates, const std::wstring& folderFinalPath,
                             const std::atomic<bool>& stop, const HolderFound& found);

// Asks the Restart Manager which processes use the files inside `folder`
// (up to a limit of files, each registered by name). Finds nobody where the
// Restart Manager is missing or answers nothing.
void FindHoldersByRestartManager(const std::vector<CandidateProcess>& candidates, const std::wstring& folder,
                                 const std::atomic<bool>& stop, const HolderFound& found);

}  // namespace machine
