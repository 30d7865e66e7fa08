// The check of the installation directory before anything is removed. An
// installer that let the user pick a drive root, a system folder or a profile
// folder leaves uninst.exe there, and emptying that folder would take every
// other program's and user's files with it. So the uninstall refuses to run
// over a volume root, over the system, program, profile and personal folders
// of this machine, and over any folder that holds one of them.
//
// Folders are compared by identity (volume serial and file id of an opened
// handle), so another spelling of the same folder — an 8.3 name, other letter
// case, a trailing separator, a link — is recognised. The decisions are pure
// functions; the Win32 edge gathers the folders and opens them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "uninstall/install_folder.h"

namespace uninstall {

enum class InstallFolderVerdict {
    Allowed,
    NotFullyQualified,     // empty, relative, or relative to a drive's current folder ("D:", "\Games")
    VolumeRoot,            // the root of a drive, of a volume mounted in a folder, or of a share
    ProtectedFolder,       // a system, program, profile or personal folder itself
    HoldsProtectedFolder,  // a folder that holds one of them
};

// ---- pure decisions --------------------------------------------------------

// "C:\..." (either separator), "\\server\share..." and the "\\?\" and "\\.\"
// forms; nothing that depends on a current drive or folder.
bool IsFullyQualifiedPath(std::wstring_view path);

// The folders that hold `path`, nearest first, up to its root: "C:\a\b" gives
// "C:\a" and "C:\"; "\\srv\share\a" gives "\\srv\share\"; "\\?\C:\a" gives
// "\\?\C:\". Trailing and repeated separators are ignored; "/" counts as "\".
std::vector<std::wstring> AncestorPaths(std::wstring_view path);

// The same path text apart from letter case and trailing separators.
bool SamePathText(std::wstring_view a, std::wstring_view b);

// The identities of the protected folders and of the folders that hold them.
class ProtectedFolderSet {
public:
    void AddFolder(const FolderIdentity& identity) { folders_.push_back(identity); }
    void AddHolder(const FolderIdentity& identity) { holders_.push_back(identity); }
    bool IsFolder(const FolderIdentity& identity) const;
    bool IsHolder(const FolderIdentity& identity) const;
    size_t Size() const { return folders_.size() + holders_.size(); }

private:
    std::vector<FolderIdentity> folders_;
    std::vector<FolderIdentity> holders_;
};

// What is known of the installation directory for the verdict.
struct InstallFolderFacts {
    bool fullyQualified = false;
    bool pathIsVolumeRoot = false;                // its full path is the text of its volume path
    std::vector<FolderIdentity> identities;       // as opened without following a link, and through it
    std::vector<FolderIdentity> volumeRoots;      // of the volume path it lies on
};

InstallFolderVerdict JudgeInstallFolder(const InstallFolderFacts& facts, const ProtectedFolderSet& protectedFolders);

// The refusal's text, naming the folder.
std::wstring ProtectedFolderMessage(const std::wstring& installDir);

// ---- the Win32 edge --------------------------------------------------------

// The protected folders of this machine, as paths: the Windows folder and its
// system folders, both Program Files folders and their Common Files,
// ProgramData, the Users folder, every profile of the ProfileList key and the
// public one, and the current user's and the public personal folders and
// application-data roots, and the temporary folder.
std::vector<std::wstring> ProtectedFolderPaths();

// Opens each path (following links) and each folder above it, along the path
// as written and along the path the system resolves it to. Paths that cannot
// be opened are left out.
ProtectedFolderSet CollectProtectedFolders(const std::vector<std::wstring>& paths);

// The verdict on `installDir`, whose handle `installFolder` was opened without
// following a link (invalid when it could not be opened).
InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder,
                                        const ProtectedFolderSet& protectedFolders);
InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder);

}  // namespace uninstall
