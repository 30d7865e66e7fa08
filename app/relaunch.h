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

// The copy's path: "\uninst.exe" in the local application-data folder
// (created if needed); empty when the folder is unknown.
std::wstring RelaunchCopyPath();

// Copies the running executable, starts the copy hidden with the executable's
// directory as its whole command line, and ends the process with code 0.
[[noreturn]] void RelaunchFromCopy();

}  // namespace app
