// The installation directory opened once, at start-up, without following a
// link. The protected-folder check judges this handle and the walk removes
// through it, so a path swapped for a link in between cannot change which
// folder is checked and which is emptied.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace uninstall {

// Opens a folder for listing, reading its attributes and deleting it, never
// through a reparse point (a link is opened as the link itself). Others may
// go on reading, writing and deleting. Invalid when it cannot be opened.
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
