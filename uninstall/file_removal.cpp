#include "uninstall/file_removal.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "base/text.h"
#include "uninstall/folder_handles.h"

namespace uninstall {

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE;
constexpr ACCESS_MASK kListingAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
constexpr ACCESS_MASK kFileAccess = DELETE | FILE_READ_ATTRIBUTES;
constexpr ACCESS_MASK kFileRetryAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// Levels below this list through a small buffer each: a chain of thousands
// of folders must not hold a large buffer per level.
constexpr size_t kLevelsWithLargeListing = 16;

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool IsVanished(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DELETE_PENDING;
}

DWORD ListingBytesAt(size_t depth) {
    return depth < kLevelsWithLargeListing ? kListingBufferBytes : kSmallListingBufferBytes;
}

// Opens a listed folder entry and judges it; `child` holds the handle.
// `error` is the open's failure (0 when it opened).
FolderVerdict OpenListedFolder(HANDLE parent, const ListedEntry& entry, ACCESS_MASK access,
                               base::unique_hfile& child, DWORD& error) {
    error = OpenChild(parent, entry.name, ChildKind::Folder, access, OnClose::Keep, child);
    if (error != 0) return FolderVerdict::Leave;
    HandleFacts opened;
    error = ReadHandleFacts(child.get(), opened);
    if (error != 0) return FolderVerdict::Leave;
    return JudgeOpenedFolder({entry.attributes, entry.fileId}, {opened.attributes, opened.fileId});
}

// The count, with a stack of open folders of its own.
int CountBelow(HANDLE top) {
    struct CountLevel {
        CountLevel(base::unique_hfile owned, HANDLE folder, size_t depth)
            : handle(std::move(owned)), listing(folder, ListingBytesAt(depth)) {}
        base::unique_hfile handle;  // invalid for the top folder, which the caller owns
        DirectoryListing listing;
    };
    std::vector<std::unique_ptr<CountLevel>> levels;
    levels.push_back(std::make_unique<CountLevel>(base::unique_hfile(), top, 0));
    int count = 0;
    ListedEntry entry;
    while (!levels.empty()) {
        CountLevel& level = *levels.back();
        if (!level.listing.Next(entry)) {
            levels.pop_back();
            continue;
        }
        const ListedName name = ClassifyListedName(entry.name);
        if (name == ListedName::Self) continue;
        if (name == ListedName::Unsafe || !IsFolder(entry.attributes)) {
            ++count;
            continue;
        }
        if (IsLink(entry.attributes)) continue;
        base::unique_hfile child;
        DWORD error = 0;
        if (OpenListedFolder(level.handle ? level.handle.get() : top, entry, kListingAccess, child, error) ==
            FolderVerdict::Enter) {
            const HANDLE folder = child.get();
            levels.push_back(std::make_unique<CountLevel>(std::move(child), folder, levels.size()));
        }
    }
    return count;
}

void AppendLowered(std::wstring& path, std::wstring_view name) {
    path += L'\\';
    for (wchar_t c : name) path += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// A listed entry kept beyond the listing's next read.
struct KeptEntry {
    std::wstring name;
    DWORD attributes = 0;
    ULONGLONG fileId = 0;
    ListedEntry View() const { return ListedEntry{name, attributes, fileId}; }
};

// One folder the walk is inside.
struct Level {
    Level(base::unique_hfile folder, size_t depth, size_t pathLength, DWORD deleteError)
        : handle(std::move(folder)),
          listing(handle.get(), ListingBytesAt(depth)),
          pathLength(pathLength),
          deleteError(deleteError) {}
    base::unique_hfile handle;
    DirectoryListing listing;
    size_t pathLength;            // of the walk's path while it is at this folder
    DWORD deleteError;            // why the handle lacks DELETE access; 0 when it has it
    bool nameRead = false;        // openedName holds the folder's path as the system gives it
    bool nameKnown = false;
    std::wstring openedName;
    bool somethingStays = false;  // skipped, reported or left below: the folder cannot go, and that is known
    std::vector<KeptEntry> last;  // the installation folder's entries that go last
};

// The state of one removal walk.
class Removal {
public:
    Removal(int& counter, const SkipSet& skipDirs, const SkipSet& skipFiles, const RemovalSinks& sinks)
        : counter_(counter), skipDirs_(skipDirs), skipFiles_(skipFiles), sinks_(sinks) {}

    // The installation directory, opened without DELETE access: emptied, then
    // opened once more as itself (an empty name relative to its handle) to be
    // deleted. A link given as the directory is removed as the link, never
    // entered.
    void Run(base::unique_hfile top, const HandleFacts& facts, const std::wstring& directory) {
        path_ = base::LowerAsciiLetters(directory);
        if (IsLink(facts.attributes)) {
            base::unique_hfile self;
            if (OpenChild(top.get(), L"", ChildKind::Folder, DELETE, OnClose::Keep, self) == 0) {
                deleter_.Delete(self.get());
            }
            return;
        }
        levels_.push_back(std::make_unique<Level>(std::move(top), 0, path_.size(), ERROR_ACCESS_DENIED));
        ListedEntry entry;
        while (!levels_.empty()) {
            Level& level = *levels_.back();
            if (level.listing.Next(entry)) {
                Visit(level, entry);
            } else {
                Finish(level);
                levels_.pop_back();
            }
        }
    }

private:
    bool AtTop(const Level& level) const { return &level == levels_.front().get(); }

    void Visit(Level& level, const ListedEntry& entry) {
        const ListedName name = ClassifyListedName(entry.name);
        if (name == ListedName::Self) return;
        path_.resize(level.pathLength);
        AppendLowered(path_, entry.name);
        if (name == ListedName::Unsafe) {
            Report(level, ERROR_INVALID_NAME);
            ReachFile();
        } else if (IsFolder(entry.attributes)) {
            if (skipDirs_.count(path_) != 0) {
                level.somethingStays = true;
            } else {
                VisitFolder(level, entry);
            }
        } else if (AtTop(level) && GoesLast(entry.name)) {
            level.last.push_back(KeptEntry{std::wstring(entry.name), entry.attributes, entry.fileId});
        } else {
            VisitFile(level, entry);
        }
    }

    // Files in skipFiles stay; every file, whatever became of it, moves the counter.
    void VisitFile(Level& level, const ListedEntry& entry) {
        if (skipFiles_.count(path_) != 0) {
            level.somethingStays = true;
        } else if (const DWORD error = RemoveFile(level, entry)) {
            Report(level, error);
        }
        ReachFile();
    }

    // Folders do not move the counter.
    void VisitFolder(Level& level, const ListedEntry& entry) {
        base::unique_hfile child;
        DWORD error = 0;
        FolderVerdict verdict = OpenListedFolder(level.handle.get(), entry, kFolderAccess, child, error);
        DWORD deleteError = 0;
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            // Not to be removed (a process's working folder, say), but perhaps
            // to be emptied.
            deleteError = error;
            verdict = OpenListedFolder(level.handle.get(), entry, kListingAccess, child, error);
        }
        if (error != 0) {
            if (!IsVanished(error)) Report(level, error);
            return;
        }
        switch (verdict) {
        case FolderVerdict::Enter:
            levels_.push_back(std::make_unique<Level>(std::move(child), levels_.size(), path_.size(), deleteError));
            break;
        case FolderVerdict::RemoveAsLink:
            error = deleteError != 0 ? deleteError : deleter_.Delete(child.get());
            if (error != 0) Report(level, error);
            break;
        case FolderVerdict::Leave:
            Report(level, kNotTheListedEntry);
            break;
        }
    }

    // The end of a folder's listing: what goes last, then the folder itself.
    void Finish(Level& level) {
        // The uninstaller before its configuration, whatever the listing's order.
        std::stable_sort(level.last.begin(), level.last.end(), [](const KeptEntry& a, const KeptEntry& b) {
            return base::LowerAsciiLetters(a.name) == L"uninst.exe" && base::LowerAsciiLetters(b.name) != L"uninst.exe";
        });
        for (const KeptEntry& kept : level.last) {
            path_.resize(level.pathLength);
            AppendLowered(path_, kept.name);
            VisitFile(level, kept.View());
        }
        path_.resize(level.pathLength);
        if (level.listing.Error() != 0) Report(level, level.listing.Error());
        const DWORD error = RemoveFolder(level);
        // A folder that stays only because of what stays in it is no news;
        // one that stays for a reason of its own is reported.
        if (error != 0 && !level.somethingStays) Report(level, error);
        if (error != 0 && levels_.size() > 1) levels_[levels_.size() - 2]->somethingStays = true;
    }

    // Deletes the folder through its handle and closes it; the installation
    // folder through a handle to itself opened for that. 0 or the error.
    DWORD RemoveFolder(Level& level) {
        DWORD error = level.deleteError;
        if (AtTop(level)) {
            base::unique_hfile self;
            error = OpenChild(level.handle.get(), L"", ChildKind::Folder, DELETE, OnClose::Keep, self);
            if (error == 0) error = deleter_.Delete(self.get());
        } else if (error == 0) {
            error = deleter_.Delete(level.handle.get());
        }
        level.handle.reset();
        return error;
    }

    // Deletes a listed file through its own handle, once it is known to be the
    // listed entry; once more after clearing its attributes when the first
    // attempt was denied. 0 or the error to report.
    DWORD RemoveFile(Level& level, const ListedEntry& entry) {
        base::unique_hfile file;
        DWORD error = OpenListedFile(level, entry, kFileAccess, file);
        if (error == 0) error = deleter_.Delete(file.get());
        if (error == 0) return 0;
        switch (JudgeFailedDeletion(error, true)) {
        case FailedDeletion::Forget: return 0;
        case FailedDeletion::Report: return error;
        case FailedDeletion::RetryAfterClearingAttributes: break;
        }
        file.reset();
        error = DeleteAfterClearingAttributes(level, entry);
        return error == 0 || JudgeFailedDeletion(error, false) == FailedDeletion::Forget ? 0 : error;
    }

    // Attributes belong to the file, not to the name: where the file keeps
    // another name, or keeps this one because the deletion failed, they are
    // put back through the handle that is still open.
    DWORD DeleteAfterClearingAttributes(Level& level, const ListedEntry& entry) {
        base::unique_hfile file;
        DWORD error = OpenListedFile(level, entry, kFileRetryAccess, file);
        const FileState state = opened_.state;
        if (error == 0) error = ClearAttributes(file.get());
        if (error != 0) return error;
        error = deleter_.Delete(file.get());
        if (error != 0 || state.links > 1) SetAttributes(file.get(), state.attributes);
        return error;
    }

    // Opens a listed file by its name relative to its folder and judges the
    // handle by one answer of the system (kept in opened_): 0 with `file`
    // open when it is the listed entry itself.
    DWORD OpenListedFile(Level& level, const ListedEntry& entry, ACCESS_MASK access, base::unique_hfile& file) {
        DWORD error = OpenChild(level.handle.get(), entry.name, ChildKind::NonFolder, access, OnClose::Keep, file);
        if (error == 0) error = ReadOpenedFile(file.get(), opened_);
        if (error != 0) {
            file.reset();
            return error;
        }
        if (!level.nameRead) {
            level.nameRead = true;
            level.nameKnown = ReadOpenedName(level.handle.get(), level.openedName);
        }
        const bool namesItself = level.nameKnown && NamesListedEntry(level.openedName, entry.name, opened_.name);
        if (JudgeOpenedFile({entry.attributes, entry.fileId}, opened_.fileId, namesItself) == FileVerdict::Leave) {
            file.reset();
            return kNotTheListedEntry;
        }
        return 0;
    }

    // Reports the entry at the walk's path; it stays, and so does its folder.
    void Report(Level& level, DWORD error) {
        level.somethingStays = true;
        sinks_.reporter.ReportFileNotDeleted(FileNotDeletedText(path_, SystemMessage(error)));
    }

    void ReachFile() {
        sinks_.progress.OnFileReached(ProgressPercent(counter_, sinks_.totalFiles));
        ++counter_;
    }

    int& counter_;
    const SkipSet& skipDirs_;
    const SkipSet& skipFiles_;
    const RemovalSinks& sinks_;
    HandleDeleter deleter_;
    std::vector<std::unique_ptr<Level>> levels_;  // the folders the walk is inside, the installation first
    std::wstring path_;                           // lower-cased path of the entry at hand
    OpenedFile opened_;                           // what the handle of the file at hand told
};

}  // namespace

ListedName ClassifyListedName(std::wstring_view name) {
    if (name == L"." || name == L"..") return ListedName::Self;
    if (name.empty() || name.find_first_of(L"\\/") != std::wstring_view::npos) return ListedName::Unsafe;
    return ListedName::Openable;
}

FolderVerdict JudgeOpenedFolder(const ObjectFacts& listed, const ObjectFacts& opened) {
    if (!IsFolder(listed.attributes) || !IsFolder(opened.attributes)) return FolderVerdict::Leave;
    if (listed.fileId != 0 && listed.fileId != opened.fileId) return FolderVerdict::Leave;
    if (IsLink(opened.attributes)) return FolderVerdict::RemoveAsLink;
    if (IsLink(listed.attributes)) return FolderVerdict::Leave;
    return FolderVerdict::Enter;
}

FileVerdict JudgeOpenedFile(const ObjectFacts& listed, ULONGLONG openedFileId, bool namesItself) {
    if (listed.fileId != 0 && listed.fileId != openedFileId) return FileVerdict::Leave;
    return namesItself ? FileVerdict::Delete : FileVerdict::Leave;
}

namespace {

// `path` with trailing dots and blanks dropped from each of its parts.
std::wstring WithoutTrailingDotsAndBlanks(std::wstring_view path) {
    std::wstring result;
    result.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\') {
            while (!result.empty() && (result.back() == L'.' || result.back() == L' ')) result.pop_back();
        }
        result += c;
    }
    while (!result.empty() && (result.back() == L'.' || result.back() == L' ')) result.pop_back();
    return result;
}

}  // namespace

bool NamesListedEntry(std::wstring_view folderName, std::wstring_view listedName, std::wstring_view openedName) {
    if (WithoutTrailingDotsAndBlanks(listedName).empty()) return false;
    std::wstring expected(folderName);
    if (expected.empty() || expected.back() != L'\\') expected += L'\\';
    expected += listedName;
    return WithoutTrailingDotsAndBlanks(expected) == WithoutTrailingDotsAndBlanks(openedName);
}

bool GoesLast(std::wstring_view listedName) {
    const std::wstring lowered = base::LowerAsciiLetters(listedName);
    return lowered == L"uninst.exe" || lowered == L"installedfilelist.txt";
}

FailedDeletion JudgeFailedDeletion(DWORD error, bool firstAttempt) {
    if (IsVanished(error)) return FailedDeletion::Forget;
    if (firstAttempt && error == ERROR_ACCESS_DENIED) return FailedDeletion::RetryAfterClearingAttributes;
    return FailedDeletion::Report;
}

int ProgressPercent(int counter, int totalFiles) {
    if (totalFiles == 0) return 0;
    return static_cast<int>(static_cast<double>(counter) * 100.0 / static_cast<double>(totalFiles));
}

std::wstring PercentText(int percent) { return std::to_wstring(percent) + L"%"; }

std::wstring FileNotDeletedText(std::wstring_view path, std::wstring_view systemMessage) {
    const size_t separator = path.find_last_of(L"\\/");
    const std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    std::wstring text(name);
    text += L',';
    text += systemMessage;
    return text;
}

std::wstring SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    base::unique_hlocal owner(buffer);
    if (length == 0 || buffer == nullptr) return std::wstring();
    return std::wstring(buffer, length);
}

int CountFiles(HANDLE folder) {
    HandleFacts facts;
    if (folder == INVALID_HANDLE_VALUE || ReadHandleFacts(folder, facts) != 0 || IsLink(facts.attributes)) return 0;
    return CountBelow(folder);
}

void RemoveTree(base::unique_hfile folder, const std::wstring& directory, int& counter, const SkipSet& skipDirs,
                const SkipSet& skipFiles, const RemovalSinks& sinks) {
    HandleFacts facts;
    if (!folder || ReadHandleFacts(folder.get(), facts) != 0) return;
    Removal(counter, skipDirs, skipFiles, sinks).Run(std::move(folder), facts, directory);
}

}  // namespace uninstall
