// The one folder crash dumps go to: "uninst-crash-dumps" in the local
// application-data folder, the program's own. The program runs with
// administrator rights while the folder's parent belongs to the user, so the
// folder is used only when it is itself: not a link, and reached by no link
// on the way.
#pragma once

#include <string>

#include "base/unique_handle.h"

namespace crash {

// Its path; empty when the local application-data folder is unknown.
std::wstring CrashDumpFolder();

// Creates the folder at `path` when it is missing and opens it. Invalid when
// what lies there is not a folder, is a link, or is reached through a link.
// While the handle is held the folder can be neither renamed nor removed.
base::unique_hfile OpenCrashDumpFolder(const std::wstring& path);

}  // namespace crash
