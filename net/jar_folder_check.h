// Whether the cookie jar's place is what its path claims to be. The cookies
// folder belongs to the user, and the program runs with administrator
// rights: a folder of the path replaced by a link (a junction, a symbolic
// link) or a jar that is a link or a second name of another file would aim
// libcurl's rewrite of the jar at a file of someone else. The folder is
// judged by the handle the program holds, not by its name.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/unique_handle.h"

namespace net {

// The folder at `path`, opened without following a link in its last part and
// held so that nobody can rename or remove it while the handle is open (no
// delete sharing). Invalid when it cannot be opened, is no folder, is a link
// itself, or when its final path, as the file system resolves it, differs
// from `path` in any part (a link further up).
base::unique_hfile OpenUnredirectedFolder(const std::wstring& path);

// Whether `path` is itself a folder without a link anywhere on its way; for
// a check without holding the folder.
bool IsUnredirectedFolder(const std::wstring& path);

// Whether the nearest part of `path` that exists (the path itself, or the
// closest folder above it) is a folder without a link on its way: folders
// made below it are then made where the path says.
bool NearestFolderIsUnredirected(const std::wstring& path);

// Whether the jar `fileName` in the held `folder` may be read and rewritten:
// nothing lies there yet, or a plain file with no other name (no link, no
// hard link) that is that very name in that folder.
bool IsPlainJarFile(HANDLE folder, const std::wstring& folderPath, const std::wstring& fileName);

// A final path as GetFinalPathNameByHandleW gives it, in the form paths are
// built in: "\\?\C:\a" is "C:\a", "\\?\UNC\server\share" is
// "\\server\share"; other texts unchanged.
std::wstring WithoutLongPathPrefix(std::wstring_view finalPath);

// Whether two paths name the same parts in the same order, ignoring letter
// case and a separator at the end.
bool SamePathParts(std::wstring_view a, std::wstring_view b);

}  // namespace net
