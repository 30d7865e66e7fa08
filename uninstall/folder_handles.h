// The file-system calls of the removal walk, all made through handles: a
// folder is listed through the handle it was opened with, each entry is
// opened by its bare name relative to that handle, and whatever is deleted is
// deleted through its own handle. No path is ever handed to the system again,
// so a folder renamed or replaced by a link while the walk is inside it cannot
// change what the walk lists, opens or deletes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/unique_handle.h"

namespace uninstall {

// One entry of a folder listing, as the file system reported it when listed.
struct ListedEntry {
    std::wstring_view name;  // valid until the next call of DirectoryListing::Next
    DWORD attributes = 0;
    ULONGLONG fileId = 0;  // 0 where the file system gives none
};

// Large enough for a few hundred entries per read: a listing costs few calls
// however many files a folder holds.
constexpr DWORD kListingBufferBytes = 64 * 1024;
// Room for a few entries of the longest names: for folders deep in a tree,
// where a buffer per level must stay small.
constexpr DWORD kSmallListingBufferBytes = 2 * 1024;

// The entries of a folder, read through its handle (which needs
// FILE_LIST_DIRECTORY) in the order the file system returns them.
class DirectoryListing {
public:
    explicit DirectoryListing(HANDLE folder, DWORD bufferBytes = kListingBufferBytes);
    // False at the end of the listing or when the listing failed.
    bool Next(ListedEntry& entry);
    // False when not even the first part of the listing could be read.
    bool Opened() const { return opened_; }
    // 0 once the listing was read to its end; the Win32 error that cut it
    // short otherwise (also when it could not be read at all).
    DWORD Error() const { return error_; }

private:
    bool Fill(bool restart);

    HANDLE folder_;
    DWORD bufferBytes_;
    std::unique_ptr<ULONGLONG[]> buffer_;  // FILE_ID_BOTH_DIR_INFO records, 8-byte aligned
    const unsigned char* current_ = nullptr;
    bool opened_ = false;
    bool finished_ = false;
    DWORD error_ = 0;
};

// What a child is opened as: a folder, or anything that is not a folder.
enum class ChildKind { Folder, NonFolder };
// Whether closing the handle deletes the child (FILE_DELETE_ON_CLOSE: the
// classic disposition given with the open, which then fails where the child
// cannot be deleted, for instance because it is read-only).
enum class OnClose { Keep, Delete };

// Opens the entry `name` of `parent` by that bare name, never following a
// reparse point where the system can avoid it. Returns 0 or the Win32 error;
// a file being deleted by someone else gives ERROR_DELETE_PENDING.
DWORD OpenChild(HANDLE parent, std::wstring_view name, ChildKind kind, ACCESS_MASK access, OnClose onClose,
                base::unique_hfile& child);

// What a handle says about the object it names.
struct HandleFacts {
    DWORD attributes = 0;  // FileAttributeTagInfo: FILE_ATTRIBUTE_REPARSE_POINT for any kind of link
    ULONGLONG fileId = 0;
};
// 0 or the Win32 error.
DWORD ReadHandleFacts(HANDLE object, HandleFacts& facts);
// The file id alone. 0 or the Win32 error.
DWORD ReadFileId(HANDLE object, ULONGLONG& fileId);

// The path of the object below its volume's root ("\Games\x\a.dat"), as
// the file system resolved it when the handle was opened: a link that the
// open followed gives its target's path. False when the system cannot tell.
bool ReadOpenedName(HANDLE object, std::wstring& name);

// What belongs to a file rather than to one of its names.
struct FileState {
    DWORD attributes = 0;
    DWORD links = 1;  // names the file has on its volume
};

// All that the walk asks of a file it opened, in one answer of the system.
struct OpenedFile {
    ULONGLONG fileId = 0;
    FileState state;
    std::wstring name;  // as ReadOpenedName gives it
};
// Needs FILE_READ_ATTRIBUTES. One call of the system for a path of up to
// MAX_PATH characters, another for a longer one. 0 or the Win32 error.
DWORD ReadOpenedFile(HANDLE object, OpenedFile& file);

// Sets the attributes that a program may set (FILE_ATTRIBUTE_NORMAL: no
// read-only, hidden or system) through a handle opened with
// FILE_WRITE_ATTRIBUTES. Returns 0 or the Win32 error.
DWORD SetAttributes(HANDLE object, DWORD attributes);
inline DWORD ClearAttributes(HANDLE object) { return SetAttributes(object, FILE_ATTRIBUTE_NORMAL); }

// Marks objects for deletion through their handles (which need DELETE): with
// POSIX semantics where the system has them, so the name goes at once even
// while others still hold the object open, and ignoring the read-only flag
// where the system can (so a read-only file goes without its attributes
// being touched, which other names of it would share); the classic
// disposition otherwise, with which the name goes when the last handle
// closes. Remembers what the system lacks, so each later deletion costs one
// call.
class HandleDeleter {
public:
    DWORD Delete(HANDLE object);  // 0 or the Win32 error
    bool LacksPosixDeletion() const { return disposition_ == Disposition::Classic; }

private:
    enum class Disposition { PosixIgnoringReadOnly, Posix, Classic };
    Disposition disposition_ = Disposition::PosixIgnoringReadOnly;
};

// True when a failed POSIX deletion only means the system or the file system
// lacks it, so the classic disposition is to be tried.
bool MeansNoPosixDeletion(DWORD error);

}  // namespace uninstall
