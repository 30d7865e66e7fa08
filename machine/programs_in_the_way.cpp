#include "machine/programs_in_the_way.h"

#include <winternl.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "machine/open_file_holders.h"
#include "machine/parallel_work.h"
#include "machine/process_identity.h"
#include "machine/system_information.h"

namespace machine {

namespace {

// Shared by the caller and the search thread; the lock guards `programs` and
// `finished`. The caller may stop waiting before the search ends: the thread
// owns its share and lets it go when done.
struct SearchState {
    std::mutex lock;
    std::condition_variable done;
    std::vector<ProgramInTheWay> programs;
    bool finished = false;
    std::atomic<bool> stop{false};

    void Add(const ProgramInTheWay& program) {
        const std::lock_guard<std::mutex> hold(lock);
        MergeProgram(programs, program);
    }
};

struct ListedProcess {
    DWORD processId = 0;
    DWORD parentId = 0;
    DWORD sessionId = 0;
    std::wstring fileName;  // the system's short name for it, when its image cannot be read
};

// The system's list of processes (information class 5): the head of each
// entry, as the system lays it out.
constexpr ULONG kSystemProcessInformation = 5;
struct SystemProcessEntry {
    ULONG nextEntryOffset;
    ULONG numberOfThreads;
    LARGE_INTEGER times[6];
    UNICODE_STRING imageName;
    LONG basePriority;
    HANDLE uniqueProcessId;
    HANDLE inheritedFromUniqueProcessId;
    ULONG handleCount;
    ULONG sessionId;
};

// Every process with its parent, session and file name, from one question
// to the system (a process snapshot and a question per process for its
// session cost many more).
std::vector<ListedProcess> ListProcesses() {
    std::vector<ListedProcess> processes;
    const std::vector<ULONG_PTR> buffer = QuerySystemList(kSystemProcessInformation, 256u << 10, 64u << 20);
    const auto* first = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t size = buffer.size() * sizeof(ULONG_PTR);
    for (size_t offset = 0; offset + sizeof(SystemProcessEntry) <= size;) {
        const auto* entry = reinterpret_cast<const SystemProcessEntry*>(first + offset);
        ListedProcess process;
        process.processId = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->uniqueProcessId));
        process.parentId = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->inheritedFromUniqueProcessId));
        process.sessionId = entry->sessionId;
        const auto* name = reinterpret_cast<const unsigned char*>(entry->imageName.Buffer);
        if (name != nullptr && name >= first && name + entry->imageName.Length <= first + size) {
            process.fileName.assign(entry->imageName.Buffer, entry->imageName.Length / sizeof(wchar_t));
        }
        processes.push_back(std::move(process));
        if (entry->nextEntryOffset == 0) break;
        offset += entry->nextEntryOffset;
    }
    return processes;
}

// This process, the desktop's shell and, when its parent is the first
// uninstaller, that parent.
SearchingProcess Self(const std::vector<ListedProcess>& processes) {
    SearchingProcess self;
    self.processId = ::GetCurrentProcessId();
    if (const HWND shell = ::GetShellWindow()) ::GetWindowThreadProcessId(shell, &self.shellId);
    DWORD parentId = 0;
    for (const ListedProcess& process : processes) {
        if (process.processId == self.processId) parentId = process.parentId;
    }
    if (parentId == 0) return self;
    const base::unique_handle parent(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId));
    if (!parent) return self;
    const std::wstring ownImage = ProcessImagePath(::GetCurrentProcess());
    if (ParentIsFirstUninstaller(ProcessImagePath(parent.get()), ownImage, ProcessStartTime(parent.get()),
                                 ProcessStartTime(::GetCurrentProcess()))) {
        self.parentId = parentId;
    }
    return self;
}

// Whether an executable lies inside the folder, asked of the file system
// once per path: many processes run the same executable.
class ImagesInsideFolder {
public:
    explicit ImagesInsideFolder(const std::wstring& folderFinalPath) : folderFinalPath_(folderFinalPath) {}

    bool Contains(const std::wstring& image) {
        const auto known = known_.find(image);
        if (known != known_.end()) return known->second;
        const bool inside = IsPathInsideFolder(FinalPathOfName(image), folderFinalPath_);
        known_.emplace(image, inside);
        return inside;
    }

private:
    const std::wstring& folderFinalPath_;
    std::unordered_map<std::wstring, bool> known_;
};

ProgramInTheWay Describe(const CandidateProcess& candidate, const std::wstring& imagePath) {
    ProgramInTheWay program;
    program.processId = candidate.processId;
    program.startTime = candidate.startTime;
    program.imagePath = imagePath;
    // A bare file name is not looked up: it would be read from wherever the search happens to stand.
    const bool fullPath = imagePath.find(L'\\') != std::wstring::npos;
    program.name = ProgramName(fullPath ? FileDescriptionOf(imagePath) : std::wstring(), imagePath);
    return program;
}

void Search(const std::wstring& folder, SearchState& state) {
    const std::wstring folderFinalPath = FinalPathOfName(folder);
    const std::vector<ListedProcess> processes = ListProcesses();
    const SearchingProcess self = Self(processes);

    ImagesInsideFolder imagesInside(folderFinalPath);
    std::vector<CandidateProcess> candidates;
    std::vector<std::wstring> images;
    for (const ListedProcess& listed : processes) {
        if (state.stop) return;
        ProcessFacts facts;
        facts.processId = listed.processId;
        facts.sessionId = listed.sessionId;
        if (!MayBeListed(facts, self)) continue;  // the session and ids first: no need to open the process
        CandidateProcess candidate;
        candidate.processId = listed.processId;
        candidate.handle.reset(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_DUP_HANDLE, FALSE, listed.processId));
        if (!candidate.handle) {
            candidate.handle.reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, listed.processId));
        }
        if (!candidate.handle) continue;  // nothing can be told of it, nor done with it
        facts.systemAccount = RunsAsSystemAccount(candidate.handle.get());
        candidate.startTime = ProcessStartTime(candidate.handle.get());
        if (!MayBeListed(facts, self) || candidate.startTime == 0) continue;
        const std::wstring readImage = ProcessImagePath(candidate.handle.get());
        const std::wstring& image = readImage.empty() ? listed.fileName : readImage;
        if (!readImage.empty() && imagesInside.Contains(readImage)) {
            ProgramInTheWay program = Describe(candidate, image);
            program.runsFromFolder = true;
            state.Add(program);
        }
        candidates.push_back(std::move(candidate));
        images.push_back(image);
    }

    const HolderFound holds = [&](size_t i) {
        ProgramInTheWay program = Describe(candidates[i], images[i]);
        program.holdsFile = true;
        state.Add(program);
    };
    // The handle list answers everywhere; the Restart Manager adds what it
    // alone can tell, where it answers at all. Each asks the system in its
    // own way, so they ask at the same time.
    RunTogether({[&] { FindHoldersByRestartManager(candidates, folder, state.stop, holds); },
                 [&] { FindHoldersInHandleList(candidates, folderFinalPath, state.stop, holds); }});
}

}  // namespace

ProgramsInTheWay FindProgramsInTheWay(const std::wstring& folder, std::chrono::milliseconds deadline) {
    const auto state = std::make_shared<SearchState>();
    try {
        // The search thread: lists the processes and their open files, then
        // ends; it may outlive the wait below, never the state it shares.
        std::thread([state, folder] {
            try {
                Search(folder, *state);
            } catch (...) {
                // Out of memory: what was found stands, marked incomplete below.
                state->stop = true;
            }
            const std::lock_guard<std::mutex> hold(state->lock);
            state->finished = true;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {{}, false};
    }

    std::unique_lock<std::mutex> hold(state->lock);
    const bool finished = state->done.wait_for(hold, deadline, [&] { return state->finished; });
    if (!finished) state->stop = true;
    ProgramsInTheWay result;
    result.programs = state->programs;
    result.complete = finished && !state->stop;
    return result;
}

}  // namespace machine
