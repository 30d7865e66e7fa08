#include "uninstall/file_removal.h"

#include "base/text.h"
#include "base/unique_handle.h"

namespace uninstall {

namespace {

bool IsDotName(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// Opens the search of `directory` + "\*.*"; an invalid owner when the
// pattern is too long or the search cannot be opened.
base::unique_hfind OpenSearch(const std::wstring& directory, WIN32_FIND_DATAW& entry) {
    const std::wstring pattern = directory + L"\\*.*";
    if (pattern.size() > kMaxSearchPattern) return base::unique_hfind();
    return base::unique_hfind(::FindFirstFileW(pattern.c_str(), &entry));
}

// Deletes a file, and once more after clearing read-only, hidden and system.
// Returns 0 or the error of the second attempt.
DWORD DeleteInstalledFile(const std::wstring& path) {
    if (::DeleteFileW(path.c_str())) return 0;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (::DeleteFileW(path.c_str())) return 0;
    return ::GetLastError();
}

}  // namespace

EntryKind ClassifyEntry(const WIN32_FIND_DATAW& entry) {
    if (IsDotName(entry.cFileName)) return EntryKind::Self;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return EntryKind::File;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
    return EntryKind::Directory;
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

int CountFiles(const std::wstring& directory) {
    WIN32_FIND_DATAW entry;
    base::unique_hfind search = OpenSearch(directory, entry);
    if (!search) return 0;
    int count = 0;
    do {
        switch (ClassifyEntry(entry)) {
        case EntryKind::File: ++count; break;
        case EntryKind::Directory: count += CountFiles(directory + L"\\" + entry.cFileName); break;
        case EntryKind::Self:
        case EntryKind::Link: break;
        }
    } while (::FindNextFileW(search.get(), &entry));
    return count;
}

namespace {

// The walk below one directory. Entries are judged by their lower-cased path
// (`lowered`: the lower-cased form of `directory`), the form the skip lists
// and the failure report use; the file system is handed the path as found,
// which names the same file but spares Wine a case-insensitive search of
// every directory on the way for every file.
void RemoveBelow(const std::wstring& directory, const std::wstring& lowered, int& counter, const SkipSet& skipDirs,
                 const SkipSet& skipFiles, const RemovalSinks& sinks) {
    WIN32_FIND_DATAW entry;
    base::unique_hfind search = OpenSearch(directory, entry);
    if (!search) return;
    do {
        const EntryKind kind = ClassifyEntry(entry);
        if (kind == EntryKind::Self) continue;
        const std::wstring path = directory + L"\\" + entry.cFileName;
        const std::wstring loweredPath = lowered + L"\\" + base::LowerAsciiLetters(std::wstring_view(entry.cFileName));
        if (kind == EntryKind::Directory || kind == EntryKind::Link) {
            if (skipDirs.count(loweredPath) != 0) continue;
            if (kind == EntryKind::Link) {
                ::RemoveDirectoryW(path.c_str());  // the link only; fails silently like any directory
            } else {
                RemoveBelow(path, loweredPath, counter, skipDirs, skipFiles, sinks);
            }
            continue;
        }
        if (skipFiles.count(loweredPath) == 0) {
            if (const DWORD error = DeleteInstalledFile(path)) {
                sinks.reporter.ReportFileNotDeleted(FileNotDeletedText(loweredPath, SystemMessage(error)));
            }
        }
        sinks.progress.OnFileReached(ProgressPercent(counter, sinks.totalFiles));
        ++counter;
    } while (::FindNextFileW(search.get(), &entry));
    search.reset();
    ::RemoveDirectoryW(directory.c_str());
}

}  // namespace

void RemoveTree(const std::wstring& directory, int& counter, const SkipSet& skipDirs, const SkipSet& skipFiles,
                const RemovalSinks& sinks) {
    RemoveBelow(directory, base::LowerAsciiLetters(directory), counter, skipDirs, skipFiles, sinks);
}

}  // namespace uninstall
