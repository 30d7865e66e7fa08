// Where this machine keeps the folders of the system and of its users, as
// paths, for the check of the installation folder. The known folders come
// from the system's own list (the known-folder manager), so that a folder a
// newer system adds is refused without a change here; the profiles come from
// the ProfileList key, which names every profile of the machine, not only the
// current user's.
#pragma once

#include <string>
#include <vector>

namespace uninstall {

// The folders that must never be emptied themselves, nor any folder that
// holds one: every known folder of the system's list that has a path (for the
// current user, and the common ones), a few that must be there even when that
// list cannot be read, the Windows and system folders, the temporary folders,
// the 64-bit program folders and every profile. Only fully qualified paths;
// folders that do not exist may be among them.
std::vector<std::wstring> ProtectedFolderPaths();

// The folders whose whole subtree belongs to the system: the Windows folder,
// ProgramData\Microsoft and the Microsoft folders of each profile's
// application data. Only fully qualified paths.
std::vector<std::wstring> ProtectedTreePaths();

// The Microsoft folders of a profile's application data: AppData\Local,
// AppData\Roaming and AppData\LocalLow, each with "\Microsoft".
std::vector<std::wstring> ProfileMicrosoftFolders(const std::wstring& profile);

}  // namespace uninstall
