#include "base/fresh_file.h"

#include "base/final_path.h"

namespace base {

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// Whether the opened entry is the name itself in its folder. A link opened as
// itself is; a link that the file system resolves despite
// FILE_FLAG_OPEN_REPARSE_POINT (a Unix symbolic link under Wine) names its
// target instead, and deleting through it would delete the target.
bool IsTheNameItself(HANDLE entry, const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return false;
    const std::wstring folderPath = separator == 2 && path[1] == L':' ? path.substr(0, 3) : path.substr(0, separator);
    unique_hfile folder(::CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return false;
    std::wstring expected = FinalPathOf(folder.get());
    const std::wstring actual = FinalPathOf(entry);
    if (expected.empty() || actual.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    return SameText(actual, expected + path.substr(separator + 1));
}

// True when nothing lies at `path` any more.
bool RemoveExisting(const std::wstring& path) {
    unique_hfile entry(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof(tag))) return false;
    const bool link = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link) return false;  // a real folder stays
    if (!IsTheNameItself(entry.get(), path)) return false;
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return ::SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

}  // namespace

unique_hfile CreateFreshFile(const std::wstring& path) {
    if (path.empty() || !RemoveExisting(path)) return {};
    // Anything that appeared at the name meanwhile makes this fail, so the
    // bytes only ever go into a file made here.
    return CreateNewFile(path.c_str());
}

unique_hfile CreateNewFile(const wchar_t* path) {
    // CREATE_NEW fails on any name that exists, a link included.
    return unique_hfile(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool WriteInPieces(HANDLE file, const void* bytes, size_t size, size_t pieceSize) {
    const auto* next = static_cast<const char*>(bytes);
    for (size_t done = 0; done < size;) {
        const size_t piece = size - done < pieceSize ? size - done : pieceSize;
        DWORD written = 0;
        if (!::WriteFile(file, next + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return ::FlushFileBuffers(file) != 0;
}

}  // namespace base
