// Telling cheaply whether an open file lies inside a folder, by the name the
// system keeps for the file object ("\Device\HarddiskVolume3\Games\X\a.pak" on
// Windows, "\??\C:\Games\X\a.pak" under Wine). That name is one question to
// the system, where the final path of a handle costs several (the volume is
// mapped to its drive letter each time). It is the path as the file was
// opened, so a component may be the 8.3 name of the folder's component: the
// folder is known by both names of each of its components, found once.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace machine {

// A folder as the system names its file objects: its volume's name and the
// components below it, each by its long name and by its 8.3 name (the long
// name again where it has none).
struct FolderObjectNames {
    std::wstring volume;  // empty: the folder could not be named this way
    std::vector<std::wstring> longNames;
    std::vector<std::wstring> shortNames;
};

// Splits the folder's object name at its volume, given the folder's path
// below the volume ("\Games\X") and its short path (any form whose last
// components are the 8.3 names, "C:\GAMES~1\X"). An empty volume when the
// object name does not end with the path below the volume.
FolderObjectNames SplitFolderObjectName(const std::wstring& objectName, const std::wstring& pathBelowVolume,
                                        const std::wstring& shortPath);

// Whether the file object `objectName` is the folder or lies below it: same
// volume, then each of the folder's components by either of its names,
// letter case aside, whole components only ("Game" does not hold "Game2").
bool ObjectNameIsInsideFolder(const std::wstring& objectName, const FolderObjectNames& folder);

// The name the system keeps for the object of `handle`; empty when it has
// none or cannot tell. Never ask it of a handle that is not a disk file: for
// a pipe the question can wait for the pipe's pending operation.
std::wstring ObjectNameOf(HANDLE handle);

// The folder's names, read from the folder itself (`folderFinalPath` is its
// final path, "\\?\C:\Games\X"); an empty volume when it cannot be read,
// or when the folder lies on a share.
FolderObjectNames FolderObjectNamesOf(const std::wstring& folderFinalPath);

}  // namespace machine
