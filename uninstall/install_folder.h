// The installation directory as the program found it at start-up, opened
// without following a link: its identity is what the protected-folder check
// judged, and the walk removes only a folder of that identity, so a path
// swapped for a link in between cannot change which folder is emptied.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace uninstall {

// Opens a folder for listing and reading its attributes, never through a
// reparse point (a link is opened as the link itself). Others may go on
// reading, writing and deleting. The handle carries no DELETE access: while
// it is open, every other open of the folder that does not share deletion
// (FindFirstFileW's among them) would fail. To remove the folder, open it
// again relative to this handle (an empty name) with DELETE access.
// Invalid when it cannot be opened.
base::unique_hfile OpenFolderNoFollow(const std::wstring& path);

// Which file object a handle names: equal identities are the same folder,
// whatever path, letter case, 8.3 name or link led to it.
struct FolderIdentity {
    DWORD volumeSerial = 0;
    ULONGLONG fileIndex = 0;
    bool operator==(const FolderIdentity& other) const {
        return volumeSerial == other.volumeSerial && fileIndex == other.fileIndex;
    }
    bool operator!=(const FolderIdentity& other) const { return !(*this == other); }
};

// False when the handle's identity cannot be read.
bool ReadFolderIdentity(HANDLE folder, FolderIdentity& identity);

}  // namespace uninstall
