#include "machine/open_file_holders.h"

#include <restartmanager.h>

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "base/final_path.h"
#include "machine/in_the_way_rules.h"
#include "machine/object_names.h"
#include "machine/parallel_work.h"
#include "machine/system_information.h"
#include "machine/system_library.h"

namespace machine {

namespace {

// The system's extended handle list (information class 64): a count and one
// entry per open handle of every process.
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr size_t kLargestHandleList = 256u << 20;

struct SystemHandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
struct SystemHandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    SystemHandleEntry entries[1];
};

// The whole list; empty when the system refuses it.
std::vector<ULONG_PTR> ReadHandleList() {
    std::vector<ULONG_PTR> buffer = QuerySystemList(kSystemExtendedHandleInformation, 1u << 20, kLargestHandleList);
    const size_t size = buffer.size() * sizeof(ULONG_PTR);
    if (size < sizeof(SystemHandleList)) return {};
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    const size_t entriesFit = (size - offsetof(SystemHandleList, entries)) / sizeof(SystemHandleEntry);
    if (list->count > entriesFit) return {};  // a list that claims more than it holds
    return buffer;
}

// The object type the list gives for file handles, learnt from a file this
// process opens; 0 when it cannot be told (then every handle is asked).
USHORT FileTypeIndex(const SystemHandleList& list, HANDLE ownFile) {
    const ULONG_PTR self = ::GetCurrentProcessId();
    for (ULONG_PTR i = 0; i < list.count; ++i) {
        const SystemHandleEntry& entry = list.entries[i];
        if (entry.processId == self && entry.handleValue == reinterpret_cast<ULONG_PTR>(ownFile)) {
            return entry.objectTypeIndex;
        }
    }
    return 0;
}

// The folder by the two names the search may get for an open file: its
// object name, asked first because it is one question to the system, and its
// final path, for a handle whose object name cannot be read.
struct FolderNames {
    const std::wstring& finalPath;
    FolderObjectNames objectNames;
};

bool HandleIsInsideFolder(HANDLE owner, ULONG_PTR handleValue, const FolderNames& folder) {
    base::unique_handle copy;
    if (!::DuplicateHandle(owner, reinterpret_cast<HANDLE>(handleValue), ::GetCurrentProcess(), copy.put(), 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return false;
    }
    // Only a disk file is asked for its name: asking a pipe can block.
    if (::GetFileType(copy.get()) != FILE_TYPE_DISK) return false;
    if (!folder.objectNames.volume.empty()) {
        const std::wstring name = ObjectNameOf(copy.get());
        if (!name.empty()) return ObjectNameIsInsideFolder(name, folder.objectNames);
    }
    const std::wstring path = base::FinalPathOf(copy.get());
    return !path.empty() && IsPathInsideFolder(path, folder.finalPath);
}

// The handle walk takes a thread more for each so many handles, up to a few:
// the system answers several threads at once.
constexpr size_t kHandlesPerThread = 256;
constexpr size_t kMostSearchThreads = 4;

// A file handle of a candidate, as the handle list gives it.
struct CandidateHandle {
    size_t candidate;
    ULONG_PTR value;
};

// The file handles of the candidates, asked by a few threads at once: each
// takes the next slice of the list. The first handle found inside the folder
// reports its process; that process's other handles are then passed over.
class HandleWalk {
public:
    HandleWalk(const std::vector<CandidateProcess>& candidates, const std::vector<CandidateHandle>& handles,
               const FolderNames& folder, const std::atomic<bool>& stop, const HolderFound& found)
        : candidates_(candidates), handles_(handles), folder_(folder), stop_(stop), found_(found),
          reported_(candidates.size()) {}

    // Runs on each of the walk's threads until the list is done or the search is stopped.
    void Run() {
        for (;;) {
            const size_t first = next_.fetch_add(kHandlesPerSlice);
            if (first >= handles_.size()) return;
            const size_t last = std::min(first + kHandlesPerSlice, handles_.size());
            for (size_t i = first; i < last; ++i) {
                if (stop_) return;
                const size_t candidate = handles_[i].candidate;
                if (reported_[candidate]) continue;
                if (!HandleIsInsideFolder(candidates_[candidate].handle.get(), handles_[i].value, folder_)) continue;
                if (!reported_[candidate].exchange(true)) found_(candidate);
            }
        }
    }

private:
    static constexpr size_t kHandlesPerSlice = 64;

    const std::vector<CandidateProcess>& candidates_;
    const std::vector<CandidateHandle>& handles_;
    const FolderNames& folder_;
    const std::atomic<bool>& stop_;
    const HolderFound& found_;
    std::atomic<size_t> next_{0};
    std::vector<std::atomic<bool>> reported_;  // by candidate: found already
};

// The files inside `folder`, links not followed, up to `limit`.
void CollectFiles(const std::wstring& folder, size_t limit, const std::atomic<bool>& stop,
                  std::vector<std::wstring>& files) {
    WIN32_FIND_DATAW data;
    const base::unique_hfind find(::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                                     FindExSearchNameMatch, nullptr, 0));
    if (!find) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CollectFiles(path, limit, stop, files);
        } else {
            files.push_back(path);
        }
    } while (files.size() < limit && !stop && ::FindNextFileW(find.get(), &data));
}

// A Restart Manager session, ended with its owner.
class RestartManagerSession {
public:
    explicit RestartManagerSession(const SystemLibrary& library) {
        start_ = library.Find<decltype(&::RmStartSession)>("RmStartSession");
        end_ = library.Find<decltype(&::RmEndSession)>("RmEndSession");
        wchar_t key[CCH_RM_SESSION_KEY + 1] = {};
        open_ = start_ != nullptr && end_ != nullptr && start_(&session_, 0, key) == ERROR_SUCCESS;
    }
    ~RestartManagerSession() {
        if (open_) end_(session_);
    }
    RestartManagerSession(const RestartManagerSession&) = delete;
    RestartManagerSession& operator=(const RestartManagerSession&) = delete;

    bool open() const { return open_; }
    DWORD id() const { return session_; }

private:
    decltype(&::RmStartSession) start_ = nullptr;
    decltype(&::RmEndSession) end_ = nullptr;
    DWORD session_ = 0;
    bool open_ = false;
};

constexpr size_t kRestartManagerFileLimit = 2000;

}  // namespace

void FindHoldersInHandleList(const std::vector<CandidateProcess>& candidates, const std::wstring& folderFinalPath,
                             const std::atomic<bool>& stop, const HolderFound& found) {
    std::unordered_map<ULONG_PTR, size_t> byId;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].handle) byId.emplace(candidates[i].processId, i);
    }
    if (byId.empty()) return;
    const FolderNames folder{folderFinalPath, FolderObjectNamesOf(folderFinalPath)};

    // A file of our own, open while the list is taken, tells which entries are files.
    wchar_t ownPath[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, ownPath, MAX_PATH);
    const base::unique_hfile ownFile(
        length == 0 || length >= MAX_PATH
            ? INVALID_HANDLE_VALUE
            : ::CreateFileW(ownPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            0, nullptr));
    std::vector<CandidateHandle> handles;
    {
        const std::vector<ULONG_PTR> buffer = ReadHandleList();
        if (buffer.empty()) return;
        const auto& list = *reinterpret_cast<const SystemHandleList*>(buffer.data());
        const USHORT fileType = ownFile ? FileTypeIndex(list, ownFile.get()) : 0;
        for (ULONG_PTR i = 0; i < list.count; ++i) {
            const SystemHandleEntry& entry = list.entries[i];
            if (fileType != 0 && entry.objectTypeIndex != fileType) continue;
            const auto candidate = byId.find(entry.processId);
            if (candidate != byId.end()) handles.push_back({candidate->second, entry.handleValue});
        }
    }
    // The processes with the fewest files first: past the deadline, as many
    // processes as possible have been asked about all of their files.
    std::vector<size_t> filesOf(candidates.size(), 0);
    for (const CandidateHandle& handle : handles) ++filesOf[handle.candidate];
    std::stable_sort(handles.begin(), handles.end(), [&](const CandidateHandle& a, const CandidateHandle& b) {
        return filesOf[a.candidate] != filesOf[b.candidate] ? filesOf[a.candidate] < filesOf[b.candidate]
                                                            : a.candidate < b.candidate;
    });

    // The walk's threads: this one and a few more, each asking one slice of
    // the handles at a time; all have ended when the walk returns.
    HandleWalk walk(candidates, handles, folder, stop, found);
    const size_t threads = std::min(kMostSearchThreads, 1 + handles.size() / kHandlesPerThread);
    RunTogether(std::vector<std::function<void()>>(threads, [&walk] { walk.Run(); }));
}

void FindHoldersByRestartManager(const std::vector<CandidateProcess>& candidates, const std::wstring& folder,
                                 const std::atomic<bool>& stop, const HolderFound& found) {
    // Loaded for each search, not kept: a search cut off by its deadline may
    // still run while the program exits.
    const SystemLibrary library(L"rstrtmgr.dll");
    const auto registerResources = library.Find<decltype(&::RmRegisterResources)>("RmRegisterResources");
    const auto getList = library.Find<decltype(&::RmGetList)>("RmGetList");
    if (registerResources == nullptr || getList == nullptr) return;
    const RestartManagerSession session(library);
    if (!session.open()) return;

    std::vector<std::wstring> files;
    CollectFiles(folder, kRestartManagerFileLimit, stop, files);
    if (files.empty() || stop) return;
    std::vector<LPCWSTR> names;
    names.reserve(files.size());
    for (const std::wstring& file : files) names.push_back(file.c_str());
    if (registerResources(session.id(), static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }

    std::vector<RM_PROCESS_INFO> users;
    for (int attempt = 0; attempt < 4 && !stop; ++attempt) {
        UINT needed = 0;
        UINT count = static_cast<UINT>(users.size());
        DWORD reasons = 0;
        const DWORD result = getList(session.id(), &needed, &count, users.empty() ? nullptr : users.data(), &reasons);
        if (result == ERROR_MORE_DATA) {
            users.resize(needed + 4);
            continue;
        }
        if (result != ERROR_SUCCESS) return;
        users.resize(count);
        break;
    }
    for (const RM_PROCESS_INFO& user : users) {
        const std::uint64_t started = (static_cast<std::uint64_t>(user.Process.ProcessStartTime.dwHighDateTime) << 32) |
                                      user.Process.ProcessStartTime.dwLowDateTime;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].processId == user.Process.dwProcessId && candidates[i].startTime == started) found(i);
        }
    }
}

}  // namespace machine
