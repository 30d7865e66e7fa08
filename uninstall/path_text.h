// The text rules of the paths the installation-folder check works with:
// which paths are fully qualified, which name a root, the folders that hold
// a path, and when two spellings are the same path text. Pure functions of
// the text; nothing here opens a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

// "C:\..." (either separator), "\\server\share..." and the "\\?\" and "\\.\"
// forms; nothing that depends on a current drive or folder.
bool IsFullyQualifiedPath(std::wstring_view path);

// A fully qualified path that names a root by its text alone: "C:\",
// "\\server\share", and the device forms of a drive or volume with or without
// a trailing separator ("\\?\C:", "\\.\C:\", "\\?\Volume{...}"), which name
// the volume itself.
bool IsRootPath(std::wstring_view path);

// The folders that hold `path`, nearest first, up to its root: "C:\a\b" gives
// "C:\a" and "C:\"; "\\srv\share\a" gives "\\srv\share\"; "\\?\C:\a" gives
// "\\?\C:\". Trailing and repeated separators are ignored; "/" counts as "\".
std::vector<std::wstring> AncestorPaths(std::wstring_view path);

// The same path text apart from letter case and trailing separators.
bool SamePathText(std::wstring_view a, std::wstring_view b);

}  // namespace uninstall
