// The file-system calls of the removal walk, all made through handles: a
// folder is listed through the handle it was opened with, each entry is
// opened by its bare name relative to that handle, and whatever is deleted is
// deleted through its own handle. No path is ever handed to the system again,
// so a folder renamed or replaced by a link while the walk is inside it cannot
// change what the walk lists, opens or deletes.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "base/unique_handle.h"

namespace uninstall {

// One entry of a folder listing, as the file system reported it when listed.
struct ListedEntry {
    std::wstring_view name;  // valid until the next call of DirectoryListing::Next
    DWORD attributes = 0;
    ULONGLONG fileId = 0;  // 0 where the file system gives none
};

// The entries of a folder, read through its handle (which needs
// FILE_LIST_DIRECTORY) in the order the file system returns them.
class DirectoryListing {
public:
    explicit DirectoryListing(HANDLE folder);
    // False at the end of the listing or when the listing failed.
    bool Next(ListedEntry& entry);
    // False when not even the first part of the listing could be read.
    bool Opened() const { return opened_; }

private:
    bool Fill(bool restart);

    HANDLE folder_;
    std::unique_ptr<ULONGLONG[]> buffer_;  // FILE_ID_BOTH_DIR_INFO records, 8-byte aligned
    const unsigned char* current_ = nullptr;
    bool opened_ = false;
    bool finished_ = false;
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
bool ReadHandleFacts(HANDLE object, HandleFacts& facts);

// Sets FILE_ATTRIBUTE_NORMAL (no read-only, hidden or system) through a
// handle opened with FILE_WRITE_ATTRIBUTES. Returns 0 or the Win32 error.
DWORD ClearAttributes(HANDLE object);

// Marks objects for deletion through their handles (which need DELETE): with
// POSIX semantics where the system has them, so the name goes at once even
// while others still hold the object open, the classic disposition otherwise,
// with which the name goes when the last handle closes. Remembers when the
// system has no POSIX deletion, so each later deletion costs one call.
class HandleDeleter {
public:
    DWORD Delete(HANDLE object);  // 0 or the Win32 error
    // Known after a first deletion: then deleting with the open itself
    // (OnClose::Delete) does the same with one call less.
    bool LacksPosixDeletion() const { return posixUnavailable_; }

private:
    bool posixUnavailable_ = false;
};

// True when a failed POSIX deletion only means the system or the file system
// lacks it, so the classic disposition is to be tried.
bool MeansNoPosixDeletion(DWORD error);

}  // namespace uninstall
