// Creates the missing folders of a path, outer first. Only "\" separates
// components; the last component (the file name) is never created, and a
// path without a backslash succeeds without touching the disk.
#pragma once

namespace net {

// 1 on success, 0 when the path is null or a folder could not be made.
int MakeParentDirectories(const char* path);
int MakeParentDirectories(const wchar_t* path);

}  // namespace net
