// The path the file system itself gives for an open handle: what a name
// really leads to after links, 8.3 names and letter case are resolved.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// "\\?\C:\..." or "\\?\UNC\server\share\..."; empty when the system cannot
// tell.
std::wstring FinalPathOf(HANDLE handle);

}  // namespace base
