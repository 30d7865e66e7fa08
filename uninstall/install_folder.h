// The installation directory as the program found it at start-up, opened
// without following a link: its identity is what the protected-folder check
// judged, and the walk removes only a folder of that identity, so a path
// swapped for a link in between cannot change which folder is emptied.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace uninstall {

// The path as the system is to take it, letter for letter: the "\\?\" form
// of a full path ("C:\..." or "\\server\share\..."), so that a name ending in
// a blank or a dot, which installers that bypass the Win32 path rules can
// make, is not shortened to another folder's name. Separators are made "\",
// repeated and trailing ones dropped (a root keeps its own), "." and ".."
// segments resolved as Win32 would. Paths already in the "\\?\" or "\\.\"
// form, and paths that are not full, are returned unchanged.
std::wstring VerbatimPath(const std::wstring& path);

// Opens a folder for listing and reading its attributes, by its verbatim
// path (VerbatimPath), never through a reparse point (a link is opened as the
// link itself). Others may go on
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
