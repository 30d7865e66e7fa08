// What each system call of the removal walk costs per file, one sequence
// of calls per run over a prepared tree:
//   walk_calls_bench <sequence> <dir>
// Every file of the tree is opened and deleted by the sequence's calls, each
// call timed on its own; folders are listed and removed through their
// handles without being timed. Prints the microseconds per file of each call
// and the total, and first those of the count that precedes the walk. bench/engine/run.sh <build> <rounds> calls prepares the
// trees and takes the medians.
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "bench/bench_timing.h"
#include "uninstall/file_removal.h"
#include "uninstall/folder_handles.h"

namespace {

using uninstall::ChildKind;
using uninstall::OnClose;

enum class Step { Open, Query, SecondQuery, Dispose, Close, DeletePath, Count };
const char* const kStepNames[] = {"open", "query", "second-query", "dispose", "close", "delete-by-path"};

// The sequences: the walk's calls, the plain loop's, and the parts of each
// alone, so that each call's share can be told apart.
enum class Sequence {
    ByPath,          // DeleteFileW on the full path: the plain loop's call
    DeleteOnOpen,    // open relative with FILE_DELETE_ON_CLOSE, close: no look at the handle
    Unjudged,        // open, disposition, close
    IdOnly,          // open, file id, disposition, close
    NameOnly,        // open, FileNameInfo, disposition, close
    ObjectName,      // open, the object's name (NtQueryObject), disposition, close
    IdThenName,      // open, file id, FileNameInfo, disposition, close: the two queries apart
    AllInOne,        // open, FileAllInformation, disposition, close: the walk's one query
};

struct SequenceName {
    const wchar_t* name;
    Sequence sequence;
};
const SequenceName kSequences[] = {
    {L"by-path", Sequence::ByPath},         {L"delete-on-open", Sequence::DeleteOnOpen},
    {L"unjudged", Sequence::Unjudged},      {L"id-only", Sequence::IdOnly},
    {L"name-only", Sequence::NameOnly},     {L"object-name", Sequence::ObjectName},
    {L"id-then-name", Sequence::IdThenName}, {L"all-in-one", Sequence::AllInOne},
};

class CallClock {
public:
    template <typename Work>
    auto Time(Step step, Work work) {
        const double start = bench::NowMs();
        auto result = work();
        totals_[static_cast<int>(step)] += bench::NowMs() - start;
        return result;
    }
    double Total(Step step) const { return totals_[static_cast<int>(step)]; }

private:
    double totals_[static_cast<int>(Step::Count)] = {};
};

bool ReadObjectName(HANDLE object) {
    ULONGLONG buffer[(sizeof(UNICODE_STRING) + 2 * MAX_PATH * sizeof(wchar_t)) / sizeof(ULONGLONG) + 1];
    ULONG returned = 0;
    constexpr auto kObjectNameInformation = static_cast<OBJECT_INFORMATION_CLASS>(1);
    return ::NtQueryObject(object, kObjectNameInformation, buffer, sizeof(buffer), &returned) >= 0;
}

class CallBench {
public:
    explicit CallBench(Sequence sequence) : sequence_(sequence) {}

    // Removes everything below `folder` (whose path is `path`) and the folder.
    void RemoveFolder(base::unique_hfile folder, const std::wstring& path) {
        std::vector<std::wstring> files;
        std::vector<std::wstring> folders;
        uninstall::DirectoryListing listing(folder.get());
        uninstall::ListedEntry entry;
        while (listing.Next(entry)) {
            if (entry.name == L"." || entry.name == L"..") continue;
            ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) ? folders : files).emplace_back(entry.name);
        }
        for (const std::wstring& name : files) RemoveFile(folder.get(), path, name);
        for (const std::wstring& name : folders) {
            base::unique_hfile child;
            if (uninstall::OpenChild(folder.get(), name, ChildKind::Folder,
                                     FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE, OnClose::Keep, child) == 0) {
                RemoveFolder(std::move(child), path + L"\\" + name);
            }
        }
        deleter_.Delete(folder.get());
    }

    void Print(const wchar_t* sequenceName) const {
        double total = 0;
        std::printf("calls sequence=%ls files=%d failures=%d", sequenceName, files_, failures_);
        for (int step = 0; step < static_cast<int>(Step::Count); ++step) {
            const double ms = clock_.Total(static_cast<Step>(step));
            total += ms;
            if (ms > 0) std::printf(" %s-us=%.2f", kStepNames[step], files_ ? ms * 1000.0 / files_ : 0.0);
        }
        std::printf(" per-file-us=%.2f ms=%.1f\n", files_ ? total * 1000.0 / files_ : 0.0, total);
    }

private:
    void RemoveFile(HANDLE folder, const std::wstring& folderPath, const std::wstring& name) {
        ++files_;
        if (sequence_ == Sequence::ByPath) {
            const std::wstring path = folderPath + L"\\" + name;
            if (!clock_.Time(Step::DeletePath, [&] { return ::DeleteFileW(path.c_str()); })) ++failures_;
            return;
        }
        const OnClose onClose = sequence_ == Sequence::DeleteOnOpen ? OnClose::Delete : OnClose::Keep;
        base::unique_hfile file;
        const DWORD opened = clock_.Time(Step::Open, [&] {
            return uninstall::OpenChild(folder, name, ChildKind::NonFolder, DELETE | FILE_READ_ATTRIBUTES, onClose,
                                        file);
        });
        if (opened != 0) {
            ++failures_;
            return;
        }
        bool judged = true;
        ULONGLONG fileId = 0;
        switch (sequence_) {
        case Sequence::IdOnly:
            judged = clock_.Time(Step::Query, [&] { return uninstall::ReadFileId(file.get(), fileId); }) == 0;
            break;
        case Sequence::NameOnly:
            judged = clock_.Time(Step::Query, [&] { return uninstall::ReadOpenedName(file.get(), name_); });
            break;
        case Sequence::ObjectName:
            judged = clock_.Time(Step::Query, [&] { return ReadObjectName(file.get()); });
            break;
        case Sequence::IdThenName:
            judged = clock_.Time(Step::Query, [&] { return uninstall::ReadFileId(file.get(), fileId); }) == 0 &&
                     clock_.Time(Step::SecondQuery, [&] { return uninstall::ReadOpenedName(file.get(), name_); });
            break;
        case Sequence::AllInOne:
            judged = clock_.Time(Step::Query, [&] { return uninstall::ReadOpenedFile(file.get(), opened_); }) == 0;
            break;
        default: break;
        }
        if (!judged) ++failures_;
        if (sequence_ != Sequence::DeleteOnOpen &&
            clock_.Time(Step::Dispose, [&] { return deleter_.Delete(file.get()); }) != 0) {
            ++failures_;
        }
        clock_.Time(Step::Close, [&] {
            file.reset();
            return 0;
        });
    }

    Sequence sequence_;
    CallClock clock_;
    uninstall::HandleDeleter deleter_;
    std::wstring name_;
    uninstall::OpenedFile opened_;
    int files_ = 0;
    int failures_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const SequenceName* chosen = nullptr;
    for (const SequenceName& candidate : kSequences) {
        if (argc == 3 && std::wcscmp(argv[1], candidate.name) == 0) chosen = &candidate;
    }
    if (chosen == nullptr) {
        std::fprintf(stderr, "usage: walk_calls_bench <sequence> <directory>; sequences:");
        for (const SequenceName& candidate : kSequences) std::fprintf(stderr, " %ls", candidate.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    base::unique_hfile top(::CreateFileW(argv[2], FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
    if (!top) {
        std::fprintf(stderr, "cannot open %ls: %lu\n", argv[2], ::GetLastError());
        return 1;
    }
    // The count the worker makes before the walk: listings and folder opens.
    int files = 0;
    const double countMs = bench::TimeMs([&] { files = uninstall::CountFiles(top.get()); });
    CallBench bench(chosen->sequence);
    bench.RemoveFolder(std::move(top), argv[2]);
    bench.Print(chosen->name);
    std::printf("count files=%d count-us=%.2f\n", files, files ? countMs * 1000.0 / files : 0.0);
    std::printf("process cpu-ms=%.1f\n", bench::ProcessorMs());
    std::fflush(stdout);
    return 0;
}
