#include "uninstall/protected_folders.h"

#include "base/final_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "uninstall/path_text.h"
#include "uninstall/system_folder_paths.h"

namespace uninstall {

// ---- pure decisions --------------------------------------------------------

bool ProtectedFolderSet::IsFolder(const FolderIdentity& identity) const {
    for (const FolderIdentity& folder : folders_) {
        if (folder == identity) return true;
    }
    return false;
}

bool ProtectedFolderSet::IsHolder(const FolderIdentity& identity) const {
    for (const FolderIdentity& holder : holders_) {
        if (holder == identity) return true;
    }
    return false;
}

bool ProtectedFolderSet::IsTree(const FolderIdentity& identity) const {
    for (const FolderIdentity& tree : trees_) {
        if (tree == identity) return true;
    }
    return false;
}

InstallFolderVerdict JudgeInstallFolder(const InstallFolderFacts& facts, const ProtectedFolderSet& protectedFolders) {
    if (!facts.fullyQualified) return InstallFolderVerdict::NotFullyQualified;
    if (facts.pathIsVolumeRoot) return InstallFolderVerdict::VolumeRoot;
    for (const FolderIdentity& identity : facts.identities) {
        for (const FolderIdentity& root : facts.volumeRoots) {
            if (identity == root) return InstallFolderVerdict::VolumeRoot;
        }
    }
    for (const FolderIdentity& identity : facts.identities) {
        if (protectedFolders.IsFolder(identity)) return InstallFolderVerdict::ProtectedFolder;
    }
    for (const FolderIdentity& identity : facts.identities) {
        if (protectedFolders.IsHolder(identity)) return InstallFolderVerdict::HoldsProtectedFolder;
    }
    for (const std::vector<FolderIdentity>* list : {&facts.identities, &facts.ancestors}) {
        for (const FolderIdentity& identity : *list) {
            if (protectedFolders.IsTree(identity)) return InstallFolderVerdict::InsideProtectedTree;
        }
    }
    return InstallFolderVerdict::Allowed;
}

std::wstring ProtectedFolderMessage(const std::wstring& installDir) {
    return L"游戏所在的文件夹“" + installDir + L"”中还有其他程序或个人的文件，" +
           L"为了保护这些文件，卸载程序没有删除任何内容。请手动删除游戏的文件。";
}

// ---- the Win32 edge --------------------------------------------------------

namespace {

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return full;
}

// The root of the volume `path` lies on ("C:\", a mounted folder, a share).
std::wstring VolumePath(const std::wstring& path) {
    std::wstring volume(path.size() + MAX_PATH, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return {};
    volume.resize(wcslen(volume.c_str()));
    return volume;
}

// Opens a folder through whatever links lead to it, only to learn who it is.
base::unique_hfile OpenFollowing(const std::wstring& path) {
    return base::unique_hfile(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IdentityOfPath(const std::wstring& path, FolderIdentity& identity, std::wstring* finalPath = nullptr) {
    base::unique_hfile folder = OpenFollowing(path);
    if (!folder || !ReadFolderIdentity(folder.get(), identity)) return false;
    if (finalPath != nullptr) *finalPath = base::FinalPathOf(folder.get());
    return true;
}

bool KeepsTrailingDotOrBlank(std::wstring_view path) {
    for (size_t at = 0; at < path.size(); ++at) {
        const bool endOfName = at + 1 == path.size() || path[at + 1] == L'\\';
        if (endOfName && (path[at] == L'.' || path[at] == L' ')) return true;
    }
    return false;
}

// Remembers the paths already opened, so that shared ancestors are opened once.
// "\\?\C:\x" and "C:\x" count as one (the final paths the system gives are in
// the first form), unless a name ends in a dot or a blank, which only the
// first form keeps.
class SeenPaths {
public:
    bool FirstTime(const std::wstring& path) {
        std::wstring_view text = path;
        if (text.size() >= 7 && text.compare(0, 4, L"\\\\?\\") == 0 && text[5] == L':' && text[6] == L'\\' &&
            !KeepsTrailingDotOrBlank(text)) {
            text.remove_prefix(4);
        }
        const std::wstring key = base::LowerAsciiLetters(text);
        for (const std::wstring& seen : seen_) {
            if (seen == key) return false;
        }
        seen_.push_back(key);
        return true;
    }

private:
    std::vector<std::wstring> seen_;
};

}  // namespace

ProtectedFolderSet CollectProtectedFolders(const std::vector<std::wstring>& folders,
                                           const std::vector<std::wstring>& trees) {
    ProtectedFolderSet set;
    SeenPaths seenFolders;
    SeenPaths seenHolders;
    auto addFolder = [&](const std::wstring& path, bool isTree) {
        if (!IsFullyQualifiedPath(path)) return;
        const std::wstring full = FullPath(path);
        if (!seenFolders.FirstTime(full)) return;  // the trees come first: a tree stays one
        FolderIdentity identity;
        std::wstring finalPath;
        if (IdentityOfPath(full, identity, &finalPath)) {
            set.AddFolder(identity);
            if (isTree) set.AddTree(identity);
        }
        // The holders along the path as written and along the one it really
        // leads to: a personal folder may be a link to another drive.
        for (const std::wstring& written : {full, finalPath}) {
            for (const std::wstring& holder : AncestorPaths(written)) {
                if (seenHolders.FirstTime(holder) && IdentityOfPath(holder, identity)) set.AddHolder(identity);
            }
        }
    };
    for (const std::wstring& path : trees) addFolder(path, true);
    for (const std::wstring& path : folders) addFolder(path, false);
    return set;
}

InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder,
                                        const ProtectedFolderSet& protectedFolders) {
    InstallFolderFacts facts;
    facts.fullyQualified = IsFullyQualifiedPath(installDir);
    if (!facts.fullyQualified) return JudgeInstallFolder(facts, protectedFolders);

    const std::wstring full = FullPath(installDir);
    FolderIdentity identity;
    if (installFolder != INVALID_HANDLE_VALUE && installFolder != nullptr &&
        ReadFolderIdentity(installFolder, identity)) {
        facts.identities.push_back(identity);
    }
    // Through a link as well: the folder it leads to is what a walk that
    // followed it would empty.
    std::wstring finalPath;
    if (IdentityOfPath(full, identity, &finalPath)) facts.identities.push_back(identity);

    SeenPaths seenAncestors;
    for (const std::wstring& path : {full, finalPath}) {
        if (path.empty()) continue;
        // The device form of a drive ("\\?\D:") opens the volume, not its root
        // folder, yet a path built on it reaches every file of the drive.
        if (IsRootPath(path)) facts.pathIsVolumeRoot = true;
        for (const std::wstring& ancestor : AncestorPaths(path)) {
            if (seenAncestors.FirstTime(ancestor) && IdentityOfPath(ancestor, identity)) {
                facts.ancestors.push_back(identity);
            }
        }
        const std::wstring volume = VolumePath(path);
        if (volume.empty()) continue;
        if (SamePathText(path, volume)) facts.pathIsVolumeRoot = true;
        if (IdentityOfPath(volume, identity)) facts.volumeRoots.push_back(identity);
    }
    return JudgeInstallFolder(facts, protectedFolders);
}

InstallFolderVerdict CheckInstallFolder(const std::wstring& installDir, HANDLE installFolder) {
    if (!IsFullyQualifiedPath(installDir)) return InstallFolderVerdict::NotFullyQualified;
    return CheckInstallFolder(installDir, installFolder,
                              CollectProtectedFolders(ProtectedFolderPaths(), ProtectedTreePaths()));
}

}  // namespace uninstall
