// A start without arguments (from the installation directory) runs the
// wizard from a private copy, so that the copy can delete the installation,
// including the original executable.
#pragma once

#include <string>

#include "base/unique_handle.h"

namespace app {

// Writes `source` to `destination` and returns it open for reading, with
// neither write nor delete sharing, after checking that what now lies there
// is byte for byte what was written. While the handle is held nobody can
// change, rename or delete the file. An existing file (or link) at the
// destination is removed first, so writing never goes through a planted link.
// An invalid handle means no trustworthy copy could be made.
base::unique_hfile WriteLockedCopy(const std::wstring& source, const std::wstring& destination);

// Places a copy may take in the local application-data folder: "uninst.exe"
// first; while a wizard runs from it (another game's uninstall), "uninst-2.exe"
// and on up to this number.
inline constexpr int kRelaunchCopyPlaces = 9;

// The copy's path for place 1 to kRelaunchCopyPlaces: "\uninst.exe", then
// "\uninst-2.exe" ... in the local application-data folder (created if
// needed); empty when the folder is unknown.
std::wstring RelaunchCopyPath(int place = 1);

// Copies the running executable to the first place it can write, starts the
// copy with the executable's directory as its whole command line and the right
// to bring its window to the foreground, and ends the process with code 0.
// When no copy can be written or started it says so in a message box first.
[[noreturn]] void RelaunchFromCopy();

}  // namespace app
