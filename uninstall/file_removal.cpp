#include "uninstall/file_removal.h"

#include "base/text.h"
#include "uninstall/folder_handles.h"

namespace uninstall {

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE;
constexpr ACCESS_MASK kCountFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool IsVanished(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DELETE_PENDING;
}

// Opens a listed folder entry and judges it; `child` holds the handle.
FolderVerdict OpenListedFolder(HANDLE parent, const ListedEntry& entry, ACCESS_MASK access,
                               base::unique_hfile& child) {
    if (OpenChild(parent, entry.name, ChildKind::Folder, access, OnClose::Keep, child) != 0) {
        return FolderVerdict::Leave;
    }
    HandleFacts opened;
    if (!ReadHandleFacts(child.get(), opened)) return FolderVerdict::Leave;
    return JudgeOpenedFolder({entry.attributes, entry.fileId}, {opened.attributes, opened.fileId});
}

int CountBelow(HANDLE folder) {
    DirectoryListing listing(folder);
    ListedEntry entry;
    int count = 0;
    while (listing.Next(entry)) {
        const ListedName name = ClassifyListedName(entry.name);
        if (name == ListedName::Self) continue;
        if (name == ListedName::Unsafe || !IsFolder(entry.attributes)) {
            ++count;
            continue;
        }
        if (IsLink(entry.attributes)) continue;
        base::unique_hfile child;
        if (OpenListedFolder(folder, entry, kCountFolderAccess, child) == FolderVerdict::Enter) {
            count += CountBelow(child.get());
        }
    }
    return count;
}

// The state of one removal walk.
class Removal {
public:
    Removal(int& counter, const SkipSet& skipDirs, const SkipSet& skipFiles, const RemovalSinks& sinks)
        : counter_(counter), skipDirs_(skipDirs), skipFiles_(skipFiles), sinks_(sinks) {}

    // Empties `folder` (whose lower-cased path is `lowered`) and deletes it
    // through its handle, which needs DELETE access, unless not even its
    // listing could be read.
    void RemoveFolder(HANDLE folder, const std::wstring& lowered) {
        if (RemoveBelow(folder, lowered)) deleter_.Delete(folder);  // fails silently while something is left
    }

    // The installation directory, opened without DELETE access: emptied, then
    // opened once more as itself (an empty name relative to its handle) to be
    // deleted. A link given as the directory is removed as the link, never
    // entered.
    void RemoveTop(HANDLE folder, const HandleFacts& facts, const std::wstring& lowered) {
        if (!IsLink(facts.attributes) && !RemoveBelow(folder, lowered)) return;
        base::unique_hfile self;
        if (OpenChild(folder, L"", ChildKind::Folder, DELETE, OnClose::Keep, self) == 0) deleter_.Delete(self.get());
    }

private:
    bool RemoveBelow(HANDLE folder, const std::wstring& lowered) {
        DirectoryListing listing(folder);
        ListedEntry entry;
        while (listing.Next(entry)) {
            const ListedName name = ClassifyListedName(entry.name);
            if (name == ListedName::Self) continue;
            const std::wstring path = lowered + L"\\" + base::LowerAsciiLetters(entry.name);
            if (name == ListedName::Unsafe) {
                Report(path, ERROR_INVALID_NAME);
                ReachFile();
            } else if (IsFolder(entry.attributes)) {
                if (skipDirs_.count(path) == 0) RemoveListedFolder(folder, entry, path);
            } else {
                if (skipFiles_.count(path) == 0) {
                    if (const DWORD error = RemoveFile(folder, entry.name)) Report(path, error);
                }
                ReachFile();
            }
        }
        return listing.Opened();
    }

    // Folders do not move the counter, and their failures are not reported.
    void RemoveListedFolder(HANDLE parent, const ListedEntry& entry, const std::wstring& path) {
        base::unique_hfile child;
        switch (OpenListedFolder(parent, entry, kFolderAccess, child)) {
        case FolderVerdict::Enter: RemoveFolder(child.get(), path); break;
        case FolderVerdict::RemoveAsLink: deleter_.Delete(child.get()); break;
        case FolderVerdict::Leave: break;
        }
    }

    // Deletes a listed file through its own handle, once more after clearing
    // its attributes when the first attempt was denied; 0 or the error to report.
    DWORD RemoveFile(HANDLE parent, std::wstring_view name) {
        DWORD error = DeleteChild(parent, name);
        if (error == 0) return 0;
        switch (JudgeFailedDeletion(error, true)) {
        case FailedDeletion::Forget: return 0;
        case FailedDeletion::Report: return error;
        case FailedDeletion::RetryAfterClearingAttributes: break;
        }
        error = DeleteAfterClearingAttributes(parent, name);
        return error == 0 || JudgeFailedDeletion(error, false) == FailedDeletion::Forget ? 0 : error;
    }

    // Opens the file by name relative to its folder and deletes it through
    // that handle: with the open itself where the classic disposition is all
    // the system has (one call less per file), else by POSIX disposition.
    // The file's name goes when the handle closes, at the latest.
    DWORD DeleteChild(HANDLE parent, std::wstring_view name) {
        base::unique_hfile file;
        if (deleter_.LacksPosixDeletion()) {
            return OpenChild(parent, name, ChildKind::NonFolder, DELETE, OnClose::Delete, file);
        }
        const DWORD error = OpenChild(parent, name, ChildKind::NonFolder, DELETE, OnClose::Keep, file);
        return error != 0 ? error : deleter_.Delete(file.get());
    }

    DWORD DeleteAfterClearingAttributes(HANDLE parent, std::wstring_view name) {
        base::unique_hfile file;
        DWORD error =
            OpenChild(parent, name, ChildKind::NonFolder, DELETE | FILE_WRITE_ATTRIBUTES, OnClose::Keep, file);
        if (error == 0) error = ClearAttributes(file.get());
        return error != 0 ? error : deleter_.Delete(file.get());
    }

    void Report(const std::wstring& path, DWORD error) {
        sinks_.reporter.ReportFileNotDeleted(FileNotDeletedText(path, SystemMessage(error)));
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
    if (folder == INVALID_HANDLE_VALUE || !ReadHandleFacts(folder, facts) || IsLink(facts.attributes)) return 0;
    return CountBelow(folder);
}

void RemoveTree(base::unique_hfile folder, const std::wstring& directory, int& counter, const SkipSet& skipDirs,
                const SkipSet& skipFiles, const RemovalSinks& sinks) {
    HandleFacts facts;
    if (!folder || !ReadHandleFacts(folder.get(), facts)) return;
    Removal(counter, skipDirs, skipFiles, sinks).RemoveTop(folder.get(), facts, base::LowerAsciiLetters(directory));
}

}  // namespace uninstall
