#include "net/jar_folder_check.h"

#include <vector>

#include "base/final_path.h"

namespace net {
namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<std::wstring_view> PartsOf(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != L'\\') continue;
        parts.push_back(path.substr(start, at - start));
        start = at + 1;
    }
    while (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "C:\" is "C:"
    return parts;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The path with its 8.3 parts spelt out, as the final path spells them. The
// long names come from the folders' listings, so a link keeps its own name.
std::wstring LongFormOf(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return path;
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length);
    }
}

bool HasAttributes(HANDLE handle, DWORD wanted, DWORD unwanted) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return false;
    return (tag.FileAttributes & wanted) == wanted && (tag.FileAttributes & unwanted) == 0;
}

enum class Hold { kPinned, kCheckOnly };

base::unique_hfile OpenFolder(const std::wstring& path, Hold hold) {
    // Only an open for reading the listing records its sharing, and leaving
    // out delete sharing then refuses every open that could rename or remove
    // the folder while this handle lives.
    const DWORD access = hold == Hold::kPinned ? FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES : FILE_READ_ATTRIBUTES;
    const DWORD sharing = hold == Hold::kPinned ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    base::unique_hfile folder(::CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return {};
    if (!HasAttributes(folder.get(), FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT)) return {};
    const std::wstring finalPath = base::FinalPathOf(folder.get());
    if (finalPath.empty() || !SamePathParts(WithoutLongPathPrefix(finalPath), LongFormOf(path))) return {};
    return folder;
}

// True when the folder's listing has no entry of that name: a link whose
// target is missing cannot be opened, yet writing to its name would create
// the target.
bool NameIsFree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const base::unique_hfind search(::FindFirstFileW(path.c_str(), &found));
    return !search && ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

base::unique_hfile OpenUnredirectedFolder(const std::wstring& path) { return OpenFolder(path, Hold::kPinned); }

bool IsUnredirectedFolder(const std::wstring& path) { return static_cast<bool>(OpenFolder(path, Hold::kCheckOnly)); }

bool IsPlainJarFile(HANDLE folder, const std::wstring& folderPath, const std::wstring& fileName) {
    const std::wstring path = folderPath + L"\\" + fileName;
    const base::unique_hfile jar(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                               nullptr));
    if (!jar) return ::GetLastError() == ERROR_FILE_NOT_FOUND && NameIsFree(path);
    if (!HasAttributes(jar.get(), 0, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    BY_HANDLE_FILE_INFORMATION facts = {};
    if (!::GetFileInformationByHandle(jar.get(), &facts) || facts.nNumberOfLinks != 1) return false;
    // A link the system follows even when asked not to (a Unix symbolic link
    // under Wine) opens its target: the handle then names another place.
    const std::wstring folderFinal = base::FinalPathOf(folder);
    const std::wstring jarFinal = base::FinalPathOf(jar.get());
    if (folderFinal.empty() || jarFinal.empty()) return false;
    const wchar_t* separator = folderFinal.back() == L'\\' ? L"" : L"\\";
    return SamePathParts(jarFinal, folderFinal + separator + fileName);
}

bool NearestFolderIsUnredirected(const std::wstring& path) {
    std::wstring folder = path;
    while (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::size_t separator = folder.find_last_of(L'\\');
        if (separator == std::wstring::npos) return true;  // nothing of it exists: making its folders fails anyway
        folder.resize(separator);
        if (folder.size() == 2 && folder[1] == L':') folder += L'\\';  // the drive's root, not its current folder
    }
    return IsUnredirectedFolder(folder);
}

std::wstring WithoutLongPathPrefix(std::wstring_view finalPath) {
    if (StartsWith(finalPath, kLongUncPrefix)) return L"\\\\" + std::wstring(finalPath.substr(8));
    if (StartsWith(finalPath, kLongPrefix)) return std::wstring(finalPath.substr(4));
    return std::wstring(finalPath);
}

bool SamePathParts(std::wstring_view a, std::wstring_view b) {
    const std::vector<std::wstring_view> left = PartsOf(a);
    const std::vector<std::wstring_view> right = PartsOf(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!SameText(left[i], right[i])) return false;
    }
    return true;
}

}  // namespace net
