// The check of the installation directory before anything is removed. An
// installer that let the user pick a drive root, a system folder or a profile
// folder leaves uninst.exe there, and emptying that folder would take every
// other program's and user's files with it. So the uninstall refuses to run
// over a volume root, over the system's known folders and the program,
// profile and temporary folders of this machine, over any folder that holds
// one of them, and over anything at or below the Windows folder or a
// Microsoft folder of ProgramData or of a profile's application data.
//
// Folders are compared by identity (volume serial and file id of an opened
// handle), so another spelling of the same folder — an 8.3 name, other letter
// case, a trailing separator, a link — is recognised. The decisions are pure
// functions; the Win32 edge gathers the folders and opens them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uninstall/install_folder.h"

namespace uninstall {

enum class InstallFolderVerdict {
    Allowed,
    NotFullyQualified,     // empty, relative, or relative to a drive's current folder ("D:", "\Games")
    VolumeRoot,            // the root of a drive, of a volume mounted in a folder, or of a share
    ProtectedFolder,       // a system, program, profile or personal folder itself
    HoldsProtectedFolder,  // a folder that holds one of them
    InsideProtectedTree,   // at or below the Windows folder or one of the system's Microsoft data folders
};

// ---- pure decisions --------------------------------------------------------

// The identities of the protected folders, of the folders that hold them, and
// of the folders whose whole subtree is protected.
class ProtectedFolderSet {
public:
    void AddFolder(const FolderIdentity& identity) { folders_.push_back(identity); }
    void AddHolder(const FolderIdentity& identity) { holders_.push_back(identity); }
    void AddTree(const FolderIdentity& identity) { trees_.push_back(identity); }
    bool IsFolder(const FolderIdentity& identity) const;
    bool IsHolder(const FolderIdentity& identity) const;
    bool IsTree(const FolderIdentity& identity) const;
    size_t Size() const { return folders_.size() + holders_.size() + trees_.size(); }

private:
    std::vector<FolderIdentity> folders_;
    std::vector<FolderIdentity> holders_;
    std::vector<FolderIdentity> trees_;
};

// What is known of the installation directory for the verdict.
struct InstallFolderFacts {
    bool fullyQualified = false;
    bool pathIsVolumeRoot = false;                // its full path is a root by its text, or that of its volume path
    std::vector<FolderIdentity> identities;       // as opened without following a link, and through it
    std::vector<FolderIdentity> volumeRoots;      // of the volume path it lies on
    std::vector<FolderIdentity> ancestors;        // of the folders above it, along both of its paths
};

InstallFolderVerdict JudgeInstallFolder(const InstallFolderFacts& facts, const ProtectedFolderSet& protectedFolders);

// The refusal's text, naming the folder.
std::wstring ProtectedFolderMessage(const std::wstring& installDir);

// ---- the Win32 edge --------------------------------------------------------
// The paths come from system_folder_paths.h.

// Opens each path (following links) and each folder above it, along the path
// as written and along the path the system resolves it to; each of `trees`
// counts as a protected folder as well. Paths that cannot be opened are left
// out.
ProtectedFolderSet CollectProtectedFolders(const std::vector<std::wstring>& folders,
                                           const std::vector<std::wstring>& trees);

// The verdict on `installDir`, whose handle `installFolder` was opened without
// following a link (invalid when it could not be opened).
InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder,
                                        const ProtectedFolderSet& protectedFolders);
InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder);

}  // namespace uninstall
