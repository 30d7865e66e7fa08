// The path the file system itself gives for an open handle: what a name
// really leads to after links, 8.3 names and letter case are resolved.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// "\\?\C:\..." or "\\?\UNC\server\share\..."; empty when the system cannot
// tell.
std::wstring FinalPathOf(HANDLE handle);

// Whether the open handle is `path` itself (a full path, "C:\..." or
// "\\server\share\...", without a trailing "\"), letter case aside: false
// when a link on the way, or one at the end that the system followed, led
// the open somewhere else.
bool IsFinalPath(HANDLE handle, const std::wstring& path);

}  // namespace base
