#include "uninstall/folder_handles.h"

#include <winternl.h>

namespace uninstall {

namespace {

// Large enough for a few hundred entries per call: a listing costs few calls
// however many files a folder holds, and the walk keeps one buffer per level.
constexpr DWORD kListingBufferBytes = 64 * 1024;

constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056L);
bool Succeeded(NTSTATUS status) { return status >= 0; }
// FILE_INTERNAL_INFORMATION: the file id as one 64-bit number.
constexpr auto kFileInternalInformation = static_cast<FILE_INFORMATION_CLASS>(6);

// Declared by the newer SDKs only (Windows 10); the system ignores what it
// does not know and says so through the result.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
struct DispositionInfoEx {
    DWORD flags;
};

}  // namespace

DirectoryListing::DirectoryListing(HANDLE folder)
    : folder_(folder), buffer_(std::make_unique<ULONGLONG[]>(kListingBufferBytes / sizeof(ULONGLONG))) {
    opened_ = Fill(true);
}

bool DirectoryListing::Fill(bool restart) {
    current_ = nullptr;
    const FILE_INFO_BY_HANDLE_CLASS infoClass = restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (::GetFileInformationByHandleEx(folder_, infoClass, buffer_.get(), kListingBufferBytes)) {
        current_ = reinterpret_cast<const unsigned char*>(buffer_.get());
        return true;
    }
    finished_ = true;
    // An empty folder (a volume root has no "." and "..") is listed, just empty.
    return ::GetLastError() == ERROR_NO_MORE_FILES;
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

bool ReadHandleFacts(HANDLE object, HandleFacts& facts) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(object, FileAttributeTagInfo, &tag, sizeof(tag))) return false;
    // The file id alone, the number the listing gives (GetFileInformationByHandle
    // would ask for the volume too, which costs more than all the rest).
    LARGE_INTEGER fileId = {};
    IO_STATUS_BLOCK io = {};
    if (!Succeeded(::NtQueryInformationFile(object, &io, &fileId, sizeof(fileId), kFileInternalInformation))) {
        return false;
    }
    facts.attributes = tag.FileAttributes;
    facts.fileId = static_cast<ULONGLONG>(fileId.QuadPart);
    return true;
}

DWORD ClearAttributes(HANDLE object) {
    FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(object, FileBasicInfo, &basic, sizeof(basic)) ? 0 : ::GetLastError();
}

bool MeansNoPosixDeletion(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

DWORD HandleDeleter::Delete(HANDLE object) {
    if (!posixUnavailable_) {
        DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics};
        if (::SetFileInformationByHandle(object, kFileDispositionInfoEx, &posix, sizeof(posix))) return 0;
        const DWORD error = ::GetLastError();
        if (!MeansNoPosixDeletion(error)) return error;
        posixUnavailable_ = true;
    }
    FILE_DISPOSITION_INFO classic = {TRUE};
    return ::SetFileInformationByHandle(object, FileDispositionInfo, &classic, sizeof(classic)) ? 0 : ::GetLastError();
}

}  // namespace uninstall
