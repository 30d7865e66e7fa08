#include "uninstall/folder_handles.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace uninstall {

namespace {

constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056L);
bool Succeeded(NTSTATUS status) { return status >= 0; }
constexpr NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005L);
// FILE_INTERNAL_INFORMATION: the file id as one 64-bit number.
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);
// FILE_ALL_INFORMATION: the basic, standard and internal answers with the
// path, in one call. Not every SDK declares its layout, so it is spelled
// out here: fixed parts, then the path's length in bytes and its characters.
constexpr auto kFileAllInformation = static_cast<FILE_INFORMATION_CLASS>(18);
struct AllInformationHead {
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    LARGE_INTEGER internalId;
    ULONG eaSize;
    ACCESS_MASK access;
    LARGE_INTEGER position;
    ULONG mode;
    ULONG alignment;
    ULONG nameLength;
};
constexpr ULONG kAllInformationNameOffset = offsetof(AllInformationHead, nameLength) + sizeof(ULONG);
static_assert(kAllInformationNameOffset == 100, "the path follows 100 bytes of fixed parts");
constexpr ULONG kLongestPathBytes = 0xFFFF;  // what a UNICODE_STRING can hold

// Declared by the newer SDKs only (Windows 10); the system ignores what it
// does not know and says so through the result.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD flags;
};

}  // namespace

DirectoryListing::DirectoryListing(HANDLE folder, DWORD bufferBytes)
    : folder_(folder),
      bufferBytes_(bufferBytes),
      buffer_(std::make_unique<ULONGLONG[]>(bufferBytes / sizeof(ULONGLONG))) {
    opened_ = Fill(true);
}

bool DirectoryListing::Fill(bool restart) {
    current_ = nullptr;
    const FILE_INFO_BY_HANDLE_CLASS infoClass = restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (::GetFileInformationByHandleEx(folder_, infoClass, buffer_.get(), bufferBytes_)) {
        current_ = reinterpret_cast<const unsigned char*>(buffer_.get());
        return true;
    }
    finished_ = true;
    const DWORD error = ::GetLastError();
    // An empty folder (a volume root has no "." and "..") is listed, just empty.
    if (error == ERROR_NO_MORE_FILES) return true;
    error_ = error;
    return false;
}

bool DirectoryListing::Next(ListedEntry& entry) {
    if (current_ == nullptr && (finished_ || !Fill(false) || current_ == nullptr)) return false;
    const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(current_);
    entry.name = std::wstring_view(record->FileName, record->FileNameLength / sizeof(wchar_t));
    entry.attributes = record->FileAttributes;
    entry.fileId = static_cast<ULONGLONG>(record->FileId.QuadPart);
    current_ = record->NextEntryOffset == 0 ? nullptr : current_ + record->NextEntryOffset;
    return true;
}

DWORD OpenChild(HANDLE parent, std::wstring_view name, ChildKind kind, ACCESS_MASK access, OnClose onClose,
                base::unique_hfile& child) {
    child.reset();
    UNICODE_STRING ntName;
    ntName.Buffer = const_cast<wchar_t*>(name.data());
    ntName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    ntName.MaximumLength = ntName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &ntName, 0, parent, nullptr);
    IO_STATUS_BLOCK io = {};
    HANDLE opened = nullptr;
    const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                          (kind == ChildKind::Folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) |
                          (onClose == OnClose::Delete ? FILE_DELETE_ON_CLOSE : 0);
    const NTSTATUS status =
        ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, options, nullptr, 0);
    if (status == kStatusDeletePending) return ERROR_DELETE_PENDING;
    if (!Succeeded(status)) return ::RtlNtStatusToDosError(status);
    child.reset(opened);
    return 0;
}

DWORD ReadFileId(HANDLE object, ULONGLONG& fileId) {
    // The file id alone, the number the listing gives (GetFileInformationByHandle
    // would ask for the volume too, which costs more than all the rest).
    LARGE_INTEGER id = {};
    IO_STATUS_BLOCK io = {};
    const NTSTATUS status = ::NtQueryInformationFile(object, &io, &id, sizeof(id), kFileInternalInformation);
    if (!Succeeded(status)) return ::RtlNtStatusToDosError(status);
    fileId = static_cast<ULONGLONG>(id.QuadPart);
    return 0;
}

DWORD ReadHandleFacts(HANDLE object, HandleFacts& facts) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(object, FileAttributeTagInfo, &tag, sizeof(tag))) return ::GetLastError();
    if (const DWORD error = ReadFileId(object, facts.fileId)) return error;
    facts.attributes = tag.FileAttributes;
    return 0;
}

bool ReadOpenedName(HANDLE object, std::wstring& name) {
    // Room for MAX_PATH characters first; a longer path says how much it needs.
    std::vector<ULONGLONG> buffer((sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t)) / sizeof(ULONGLONG) + 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
        auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
        if (::GetFileInformationByHandleEx(object, FileNameInfo, info, bytes)) {
            name.assign(info->FileName, info->FileNameLength / sizeof(wchar_t));
            return true;
        }
        if (::GetLastError() != ERROR_MORE_DATA) return false;
        buffer.resize((sizeof(FILE_NAME_INFO) + info->FileNameLength) / sizeof(ULONGLONG) + 1);
    }
    return false;
}

DWORD ReadOpenedFile(HANDLE object, OpenedFile& file) {
    // Room for a path of MAX_PATH characters on the stack; a longer one is
    // read again into a buffer of the length the first answer gave (at least
    // twice as large, should a system give only the length of what fitted).
    ULONGLONG onStack[(kAllInformationNameOffset + MAX_PATH * sizeof(wchar_t)) / sizeof(ULONGLONG) + 1];
    std::vector<ULONGLONG> onHeap;
    ULONGLONG* buffer = onStack;
    ULONG bytes = sizeof(onStack);
    for (;;) {
        IO_STATUS_BLOCK io = {};
        const NTSTATUS status = ::NtQueryInformationFile(object, &io, buffer, bytes, kFileAllInformation);
        const auto* head = reinterpret_cast<const AllInformationHead*>(buffer);
        if (status == kStatusBufferOverflow) {
            if (head->nameLength > kLongestPathBytes || bytes > kAllInformationNameOffset + kLongestPathBytes) {
                return ERROR_INVALID_DATA;
            }
            const ULONG needed = std::max<ULONG>(kAllInformationNameOffset + head->nameLength, 2 * bytes);
            onHeap.assign(needed / sizeof(ULONGLONG) + 1, 0);
            buffer = onHeap.data();
            bytes = static_cast<ULONG>(onHeap.size() * sizeof(ULONGLONG));
            continue;
        }
        if (!Succeeded(status)) return ::RtlNtStatusToDosError(status);
        if (head->nameLength > bytes - kAllInformationNameOffset) return ERROR_INVALID_DATA;
        file.fileId = static_cast<ULONGLONG>(head->internalId.QuadPart);
        file.state.attributes = head->basic.FileAttributes;
        file.state.links = head->standard.NumberOfLinks;
        const auto* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<const unsigned char*>(buffer) +
                                                            kAllInformationNameOffset);
        file.name.assign(name, head->nameLength / sizeof(wchar_t));
        return 0;
    }
}

DWORD SetAttributes(HANDLE object, DWORD attributes) {
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
    basic.FileAttributes = attributes & kSettable;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;  // 0 would change nothing
    return ::SetFileInformationByHandle(object, FileBasicInfo, &basic, sizeof(basic)) ? 0 : ::GetLastError();
}

bool MeansNoPosixDeletion(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

DWORD HandleDeleter::Delete(HANDLE object) {
    while (disposition_ != Disposition::Classic) {
        DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics};
        if (disposition_ == Disposition::PosixIgnoringReadOnly) posix.flags |= kDispositionIgnoreReadOnly;
        if (::SetFileInformationByHandle(object, kFileDispositionInfoEx, &posix, sizeof(posix))) return 0;
        const DWORD error = ::GetLastError();
        if (!MeansNoPosixDeletion(error)) return error;
        disposition_ =
            disposition_ == Disposition::PosixIgnoringReadOnly ? Disposition::Posix : Disposition::Classic;
    }
    FILE_DISPOSITION_INFO classic = {TRUE};
    return ::SetFileInformationByHandle(object, FileDispositionInfo, &classic, sizeof(classic)) ? 0 : ::GetLastError();
}

}  // namespace uninstall
