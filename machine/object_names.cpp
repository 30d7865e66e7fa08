#include "machine/object_names.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>

#include "base/unique_handle.h"

namespace machine {

namespace {

bool SameNameIgnoringCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    return aLength == bLength &&
           (aLength == 0 || ::CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) ==
                                CSTR_EQUAL);
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::vector<std::wstring> Components(const std::wstring& path) {
    std::vector<std::wstring> components;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        if (end > start) components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

// A text the system fills in, asked again with the length it gives while the
// buffer is too small; empty when it fails.
template <typename Ask>
std::wstring AskText(const Ask& ask) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ask(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);  // the length asked for includes the terminator
    }
    return {};
}

using QueryObjectFunction = LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
constexpr ULONG kObjectNameInformation = 1;
constexpr LONG kStatusBufferOverflow = static_cast<LONG>(0x80000005L);
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);
constexpr LONG kStatusBufferTooSmall = static_cast<LONG>(0xC0000023L);
constexpr ULONG kLongestObjectName = 0x10000 + sizeof(UNICODE_STRING);  // a name's length is 16 bits of bytes

// The name out of the system's answer, checked to lie within the answer.
std::wstring NameIn(const void* answer, ULONG size) {
    const auto* name = static_cast<const UNICODE_STRING*>(answer);
    if (name->Buffer == nullptr || name->Length == 0) return {};
    const auto* first = reinterpret_cast<const unsigned char*>(answer);
    const auto* text = reinterpret_cast<const unsigned char*>(name->Buffer);
    if (text < first + sizeof(UNICODE_STRING) || text + name->Length > first + size) return {};
    return std::wstring(name->Buffer, name->Length / sizeof(wchar_t));
}

}  // namespace

FolderObjectNames SplitFolderObjectName(const std::wstring& objectName, const std::wstring& pathBelowVolume,
                                        const std::wstring& shortPath) {
    const std::wstring name = WithoutTrailingSeparators(objectName);
    const std::wstring below = WithoutTrailingSeparators(pathBelowVolume);
    if ((!below.empty() && below[0] != L'\\') || name.size() <= below.size()) return {};
    const size_t volumeLength = name.size() - below.size();
    if (!SameNameIgnoringCase(name.c_str() + volumeLength, below.size(), below.c_str(), below.size())) return {};

    FolderObjectNames folder;
    folder.volume = name.substr(0, volumeLength);
    folder.longNames = Components(below);
    const std::vector<std::wstring> shortComponents = Components(shortPath);
    folder.shortNames = folder.longNames;
    if (shortComponents.size() >= folder.longNames.size()) {
        const size_t first = shortComponents.size() - folder.longNames.size();
        for (size_t i = 0; i < folder.shortNames.size(); ++i) folder.shortNames[i] = shortComponents[first + i];
    }
    return folder;
}

bool ObjectNameIsInsideFolder(const std::wstring& objectName, const FolderObjectNames& folder) {
    const std::wstring& volume = folder.volume;
    if (volume.empty() || objectName.size() < volume.size() ||
        !SameNameIgnoringCase(objectName.c_str(), volume.size(), volume.c_str(), volume.size())) {
        return false;
    }
    size_t at = volume.size();
    for (size_t i = 0; i < folder.longNames.size(); ++i) {
        if (at >= objectName.size() || objectName[at] != L'\\') return false;
        ++at;
        const size_t end = std::min(objectName.find(L'\\', at), objectName.size());
        const wchar_t* component = objectName.c_str() + at;
        const size_t length = end - at;
        const std::wstring& longName = folder.longNames[i];
        const std::wstring& shortName = folder.shortNames[i];
        if (!SameNameIgnoringCase(component, length, longName.c_str(), longName.size()) &&
            !SameNameIgnoringCase(component, length, shortName.c_str(), shortName.size())) {
            return false;
        }
        at = end;
    }
    return at == objectName.size() || objectName[at] == L'\\';
}

std::wstring ObjectNameOf(HANDLE handle) {
    // ntdll is in every process; the function is looked up once.
    static const auto query = reinterpret_cast<QueryObjectFunction>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject"));
    if (query == nullptr) return {};
    // Most names fit here; a longer one is asked again with the size it needs.
    ULONG_PTR small[(sizeof(UNICODE_STRING) + 2 * MAX_PATH * sizeof(wchar_t)) / sizeof(ULONG_PTR)];
    ULONG needed = 0;
    LONG status = query(handle, kObjectNameInformation, small, sizeof(small), &needed);
    if (status >= 0) return NameIn(small, sizeof(small));
    if (status != kStatusBufferOverflow && status != kStatusInfoLengthMismatch && status != kStatusBufferTooSmall) {
        return {};
    }
    if (needed <= sizeof(small) || needed > kLongestObjectName) return {};
    std::vector<ULONG_PTR> large(needed / sizeof(ULONG_PTR) + 1);
    const ULONG size = static_cast<ULONG>(large.size() * sizeof(ULONG_PTR));
    status = query(handle, kObjectNameInformation, large.data(), size, &needed);
    return status >= 0 ? NameIn(large.data(), size) : std::wstring();
}

FolderObjectNames FolderObjectNamesOf(const std::wstring& folderFinalPath) {
    // A share's files may be named by the redirector's own prefix (a mapped
    // drive's, for one): there the final path of each file is asked instead.
    const std::wstring drivePrefix = L"\\\\?\\";
    if (folderFinalPath.compare(0, drivePrefix.size(), drivePrefix) != 0 || folderFinalPath.size() < 7 ||
        folderFinalPath[5] != L':' || folderFinalPath[6] != L'\\') {
        return {};
    }
    if (::GetDriveTypeW(folderFinalPath.substr(4, 3).c_str()) == DRIVE_REMOTE) return {};
    // No access is asked for: only names are wanted.
    const base::unique_hfile folder(::CreateFileW(folderFinalPath.c_str(), 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return {};
    const std::wstring objectName = ObjectNameOf(folder.get());
    const std::wstring below = AskText([&](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(folder.get(), buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
    });
    const std::wstring shortPath =
        AskText([&](wchar_t* buffer, DWORD size) { return ::GetShortPathNameW(folderFinalPath.c_str(), buffer, size); });
    if (objectName.empty() || below.empty()) return {};
    return SplitFolderObjectName(objectName, below, shortPath);
}

}  // namespace machine
