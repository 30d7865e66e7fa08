/*
 * Tests the verdict on whether a folder may be treated as an install folder, or is a volume root,
 * a protected folder, a holder of one, or inside a protected tree. The first tests feed made-up
 * identities to JudgeInstallFolder, so the order of the rules can be seen without a disk. The
 * others open real folders of the running system and pass path and handle to CheckInstallFolder.
 * They make folders outside the scratch folder, a registry entry, directory links and a drive
 * letter, and hand these to scoped objects for removal.
 */
#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <knownfolders.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "uninstall/install_folder.h"
#include "uninstall/path_text.h"
#include "uninstall/protected_folders.h"
#include "uninstall/system_folder_paths.h"
#include "tests/support/test_registry.h"

namespace uninstall {
// Stands in the enumeration's own namespace, where GoogleTest finds it by argument-dependent
// lookup and prints names instead of numbers. The enumerator's value is the index, so the names
// must keep the order of the enumeration and have an entry for each value.
void PrintTo(InstallFolderVerdict verdict, std::ostream* out) {
    static const char* const kNames[] = {"Allowed", "NotFullyQualified", "VolumeRoot", "ProtectedFolder",
                                         "HoldsProtectedFolder", "InsideProtectedTree"};
    *out << kNames[static_cast<int>(verdict)];
}
}  // namespace uninstall

namespace {

using testing_support::MakeDirectories;
using testing_support::ScratchDir;
using uninstall::FolderIdentity;
using uninstall::InstallFolderVerdict;

// ---- pure decisions --------------------------------------------------------

TEST(ProfileMicrosoftFoldersTest, TheThreeApplicationDataFoldersOfAProfile) {
    const std::vector<std::wstring> expected = {L"C:\\Users\\Ann\\AppData\\Local\\Microsoft",
                                                L"C:\\Users\\Ann\\AppData\\Roaming\\Microsoft",
                                                L"C:\\Users\\Ann\\AppData\\LocalLow\\Microsoft"};
    EXPECT_EQ(uninstall::ProfileMicrosoftFolders(L"C:\\Users\\Ann"), expected);
    // A trailing separator must not end up doubled in the results.
    EXPECT_EQ(uninstall::ProfileMicrosoftFolders(L"C:\\Users\\Ann\\"), expected);
    // With no profile path there is nothing to build on, and the answer must be an empty list, not
    // paths that start at \AppData.
    EXPECT_TRUE(uninstall::ProfileMicrosoftFolders(L"").empty());
}

struct JudgeCase {
    const char* name;
    uninstall::InstallFolderFacts facts;
    InstallFolderVerdict verdict;
};

TEST(JudgeInstallFolderTest, RefusesEachKindOfFolderAndAllowsTheRest) {
    // An identity is a volume number and a file id, and both must match: {8, 3} below is not the
    // profile {7, 3}.
    const FolderIdentity game{7, 100};
    const FolderIdentity link{7, 101};
    const FolderIdentity users{7, 2};
    const FolderIdentity profile{7, 3};
    const FolderIdentity root{7, 1};
    const FolderIdentity tree{7, 4};
    // The tree is entered both as a protected folder and as a tree, one entry for the folder
    // itself and one for what lies below it. The profile is entered as a folder only, so a game
    // below it stays allowed.
    uninstall::ProtectedFolderSet set;
    set.AddFolder(profile);
    set.AddFolder(tree);
    set.AddTree(tree);
    set.AddHolder(users);
    set.AddHolder(root);
    // The facts are, in order: fully qualified, root by its text, identities of the folder,
    // identities of the volume root, identities of the folders above. Several rows match more than
    // one rule and so fix which wins. The root {7, 1} is also a holder but gives VolumeRoot, and a
    // protected folder inside a tree gives ProtectedFolder. A folder reached through a link brings
    // two identities, and one protected identity among them is enough to refuse it.
    const JudgeCase cases[] = {
        {"Relative", {false, false, {game}, {root}, {}}, InstallFolderVerdict::NotFullyQualified},
        {"RootByText", {true, true, {}, {}, {}}, InstallFolderVerdict::VolumeRoot},
        {"RootByIdentity", {true, false, {root}, {root}, {}}, InstallFolderVerdict::VolumeRoot},
        {"ProtectedItself", {true, false, {profile}, {root}, {}}, InstallFolderVerdict::ProtectedFolder},
        {"ProtectedBehindALink", {true, false, {link, profile}, {root}, {}}, InstallFolderVerdict::ProtectedFolder},
        {"Holder", {true, false, {users}, {root}, {}}, InstallFolderVerdict::HoldsProtectedFolder},
        {"GameFolder", {true, false, {game}, {root}, {}}, InstallFolderVerdict::Allowed},
        {"SameFileIdOtherVolume", {true, false, {FolderIdentity{8, 3}}, {root}, {}}, InstallFolderVerdict::Allowed},
        {"NothingKnownOfIt", {true, false, {}, {root}, {}}, InstallFolderVerdict::Allowed},
        {"TreeItself", {true, false, {tree}, {root}, {root}}, InstallFolderVerdict::ProtectedFolder},
        {"BelowATree", {true, false, {game}, {root}, {tree, root}}, InstallFolderVerdict::InsideProtectedTree},
        {"BelowATreeThroughALink", {true, false, {link, game}, {root}, {users, tree}},
         InstallFolderVerdict::InsideProtectedTree},
        {"BelowAProtectedFolderOnly", {true, false, {game}, {root}, {profile, users, root}},
         InstallFolderVerdict::Allowed},
        {"ProtectedFolderInsideATree", {true, false, {profile}, {root}, {tree}}, InstallFolderVerdict::ProtectedFolder},
    };
    for (const JudgeCase& c : cases) {
        EXPECT_EQ(uninstall::JudgeInstallFolder(c.facts, set), c.verdict) << c.name;
    }
}

TEST(ProtectedFolderMessageTest, NamesTheFolderAndSaysNothingWasRemoved) {
    // The three pieces looked for are the folder in Chinese quotation marks, the words that
    // nothing was deleted, and the advice to delete by hand. The rest of the wording may change
    // freely.
    const std::wstring text = uninstall::ProtectedFolderMessage(L"D:\\");
    EXPECT_NE(text.find(L"“D:\\”"), std::wstring::npos);
    EXPECT_NE(text.find(L"没有删除任何内容"), std::wstring::npos);
    EXPECT_NE(text.find(L"手动删除"), std::wstring::npos);
}

// ---- real folders of this system ------------------------------------------

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    // KF_FLAG_CREATE makes a known folder that is missing, so the later checks find it on disk. A
    // failed lookup gives an empty string, which callers have to tell apart from a real path.
    base::unique_cotaskmem_string path;
    if (FAILED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, path.put())) || !path) return {};
    return path.get();
}

std::wstring ShortName(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    // When the buffer is too small the call returns the size it needs, not 0, so a length of
    // MAX_PATH or more counts as failure as well. The result is then empty.
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

std::wstring Upper(std::wstring text) {
    // Only a to z are changed. That is enough for a second spelling of the same folder, as Windows
    // paths normally ignore case, and it needs no locale.
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, length);
    // GetTempPathW ends its answer with a backslash, which is cut so that the row tests the plain
    // spelling. The separate row with a trailing separator covers the other form.
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// The result carries no separator at its end, so a folder directly below a drive gives the bare
// drive: C:\Users becomes C:, which is no longer fully qualified. Use it only for deeper paths.
std::wstring ParentOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// A profile the ProfileList key names (the first one).
std::wstring ProfileListProfile() {
    base::unique_hkey list;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                        KEY_READ, list.put()) != ERROR_SUCCESS) {
        return {};
    }
    // A registry key name has at most 255 characters, which leaves one place for the terminator.
    wchar_t name[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(list.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return {};
    wchar_t value[MAX_PATH] = {};
    // RegGetValueW counts in bytes, unlike the key name's length above, which is in characters.
    DWORD size = sizeof(value);
    // Without RRF_NOEXPAND an expandable value comes back expanded, as REG_SZ.
    if (::RegGetValueW(list.get(), name, L"ProfileImagePath", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

InstallFolderVerdict Check(const std::wstring& path) {
    // The folder is opened without following a link, so the handle stands for the link itself and
    // CheckInstallFolder has to find the target. Rows with a missing or relative path come through
    // here too, and their verdict must not depend on the open having worked.
    base::unique_hfile folder = uninstall::OpenFolderNoFollow(path);
    return uninstall::CheckInstallFolder(path, folder.get());
}

struct FolderCase {
    std::string name;
    std::wstring path;
    InstallFolderVerdict verdict;
};

// Removes the folders a test made outside its scratch folder (only those it
// made: a folder that was there before stays).
class MadeFolders {
public:
    // The path is returned even when nothing was made, so a call can stand inside a table row.
    // Only the last level is recorded: missing levels above it are created as well but not
    // remembered, and a caller who wants them removed has to pass each one to Make, as in
    // Make(Make(a) + b).
    std::wstring Make(const std::wstring& path) {
        // Must be asked before MakeDirectories runs, since afterwards the folder exists either
        // way.
        const bool existed = testing_support::FileExists(path);
        if (MakeDirectories(path) && !existed) made_.push_back(path);
        return path;
    }
    ~MadeFolders() {
        // Goes backwards so that a folder made inside another is removed before the one that holds
        // it. RemoveDirectoryW refuses a folder that is not empty, so content that someone else
        // put there survives.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
    }

private:
    std::vector<std::wstring> made_;
};

TEST(CheckInstallFolderTest, RefusesTheProtectedFoldersInEverySpellingAndAllowsGameFolders) {
    const std::wstring programFiles = KnownFolder(FOLDERID_ProgramFiles);
    const std::wstring profile = KnownFolder(FOLDERID_Profile);
    const std::wstring publicFolder = KnownFolder(FOLDERID_Public);
    const std::wstring roaming = KnownFolder(FOLDERID_RoamingAppData);
    // These four are joined with further text below, and an empty one would turn into a path from
    // the root of the current drive.
    ASSERT_FALSE(programFiles.empty() || profile.empty() || publicFolder.empty() || roaming.empty());
    wchar_t windows[MAX_PATH] = {};
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    ScratchDir scratch(L"protected");
    MadeFolders made;
    // The name is meant to be new, because the folders below are made in real places such as
    // Program Files.
    const std::wstring unique = testing_support::UniqueName(L"Game");

    // Building the table already creates the game folders through made, so they exist before the
    // loop judges them. The drive rows cut the Windows path: from C:\Windows, three characters
    // give the root C:\, while two give C:, which depends on that drive's current folder and is
    // refused for that reason. MissingGameFolder is not created, and a path with nothing behind it
    // is allowed.
    const std::vector<FolderCase> cases = {
        {"Windows", windows, InstallFolderVerdict::ProtectedFolder},
        {"System32", system, InstallFolderVerdict::ProtectedFolder},
        {"ProgramFiles", programFiles, InstallFolderVerdict::ProtectedFolder},
        {"CommonFiles", KnownFolder(FOLDERID_ProgramFilesCommon), InstallFolderVerdict::ProtectedFolder},
        {"ProgramData", KnownFolder(FOLDERID_ProgramData), InstallFolderVerdict::ProtectedFolder},
        {"Users", KnownFolder(FOLDERID_UserProfiles), InstallFolderVerdict::ProtectedFolder},
        {"Profile", profile, InstallFolderVerdict::ProtectedFolder},
        {"ProfileOfTheProfileList", ProfileListProfile(), InstallFolderVerdict::ProtectedFolder},
        {"PublicProfile", publicFolder, InstallFolderVerdict::ProtectedFolder},
        {"Desktop", KnownFolder(FOLDERID_Desktop), InstallFolderVerdict::ProtectedFolder},
        {"Documents", KnownFolder(FOLDERID_Documents), InstallFolderVerdict::ProtectedFolder},
        {"Downloads", KnownFolder(FOLDERID_Downloads), InstallFolderVerdict::ProtectedFolder},
        {"Music", KnownFolder(FOLDERID_Music), InstallFolderVerdict::ProtectedFolder},
        {"Pictures", KnownFolder(FOLDERID_Pictures), InstallFolderVerdict::ProtectedFolder},
        {"Videos", KnownFolder(FOLDERID_Videos), InstallFolderVerdict::ProtectedFolder},
        {"SavedGames", KnownFolder(FOLDERID_SavedGames), InstallFolderVerdict::ProtectedFolder},
        {"RoamingAppData", roaming, InstallFolderVerdict::ProtectedFolder},
        {"LocalAppData", KnownFolder(FOLDERID_LocalAppData), InstallFolderVerdict::ProtectedFolder},
        {"LocalAppDataLow", KnownFolder(FOLDERID_LocalAppDataLow), InstallFolderVerdict::ProtectedFolder},
        {"Temp", TempFolder(), InstallFolderVerdict::ProtectedFolder},
        {"PublicDesktop", KnownFolder(FOLDERID_PublicDesktop), InstallFolderVerdict::ProtectedFolder},
        {"PublicDocuments", KnownFolder(FOLDERID_PublicDocuments), InstallFolderVerdict::ProtectedFolder},
        {"PublicDownloads", KnownFolder(FOLDERID_PublicDownloads), InstallFolderVerdict::ProtectedFolder},
        {"PublicMusic", KnownFolder(FOLDERID_PublicMusic), InstallFolderVerdict::ProtectedFolder},
        {"PublicPictures", KnownFolder(FOLDERID_PublicPictures), InstallFolderVerdict::ProtectedFolder},
        {"PublicVideos", KnownFolder(FOLDERID_PublicVideos), InstallFolderVerdict::ProtectedFolder},
        // Other spellings of the same folders.
        {"ProgramFilesBy83Name", ShortName(programFiles), InstallFolderVerdict::ProtectedFolder},
        {"ProfileInCapitals", Upper(profile), InstallFolderVerdict::ProtectedFolder},
        {"PublicWithTrailingSeparator", publicFolder + L"\\", InstallFolderVerdict::ProtectedFolder},
        {"RoamingWithForwardSlashes", [&] {
             // Works on a copy, as roaming is needed unchanged by the rows for its parent folder.
             std::wstring slashed = roaming;
             for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
             return slashed;
         }(), InstallFolderVerdict::ProtectedFolder},
        {"ProfileThroughADotDot", profile + L"\\AppData\\..", InstallFolderVerdict::ProtectedFolder},
        // Folders that hold protected ones, and roots.
        {"AppDataHoldsRoaming", ParentOf(roaming), InstallFolderVerdict::HoldsProtectedFolder},
        {"AppDataBy83Name", ShortName(ParentOf(roaming)), InstallFolderVerdict::HoldsProtectedFolder},
        {"DriveRoot", std::wstring(windows, 3), InstallFolderVerdict::VolumeRoot},
        {"DriveRootWithSlash", std::wstring(windows, 2) + L"/", InstallFolderVerdict::VolumeRoot},
        // Paths that depend on a current drive or folder.
        {"Empty", L"", InstallFolderVerdict::NotFullyQualified},
        {"Relative", L"Games\\X", InstallFolderVerdict::NotFullyQualified},
        {"DriveRelative", std::wstring(windows, 2), InstallFolderVerdict::NotFullyQualified},
        {"RootRelative", L"\\users", InstallFolderVerdict::NotFullyQualified},
        // Ordinary game folders, also below protected ones.
        {"ScratchGame", made.Make(scratch / L"Game"), InstallFolderVerdict::Allowed},
        {"BelowProgramFiles", made.Make(programFiles + L"\\" + unique), InstallFolderVerdict::Allowed},
        {"BelowTheProfile", made.Make(profile + L"\\Games\\" + unique), InstallFolderVerdict::Allowed},
        {"BelowPublicDocuments", made.Make(KnownFolder(FOLDERID_PublicDocuments) + L"\\" + unique),
         InstallFolderVerdict::Allowed},
        {"BelowTheDriveRoot", made.Make(std::wstring(windows, 3) + unique), InstallFolderVerdict::Allowed},
        {"MissingGameFolder", scratch / L"NotThere", InstallFolderVerdict::Allowed},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name + " " + ::testing::PrintToString(c.path));
        // An empty path is meant only in the row that expects NotFullyQualified. Elsewhere it says
        // that a lookup such as KnownFolder or ShortName failed, which is reported as such instead
        // of as a wrong verdict, and the other rows still run.
        if (c.verdict != InstallFolderVerdict::NotFullyQualified && c.path.empty()) {
            ADD_FAILURE() << "no such folder here";
            continue;
        }
        EXPECT_EQ(Check(c.path), c.verdict);
    }
    ::RemoveDirectoryW((profile + L"\\Games").c_str());  // only when this test made it and left it empty
}

// Every known folder in the system's own list that has a path here, as
// IKnownFolderManager gives it.
struct ListedKnownFolder {
    std::wstring name;
    std::wstring path;
};

std::vector<ListedKnownFolder> SystemKnownFolders() {
    std::vector<ListedKnownFolder> folders;
    // Declared before the interface pointers, so it is destroyed after they have released their
    // objects; COM must stay initialized until then.
    const base::ScopedCoInitialize com;
    base::ComPtr<IKnownFolderManager> manager;
    if (FAILED(::CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                  manager.putVoid()))) {
        return folders;
    }
    // GetFolderIds allocates this array and the caller frees it after the loop. The loop therefore
    // skips a folder with continue and must not return from the middle.
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(&ids, &count))) return folders;
    for (UINT index = 0; index < count; ++index) {
        base::ComPtr<IKnownFolder> folder;
        base::unique_cotaskmem_string path;
        if (FAILED(manager->GetFolder(ids[index], folder.put())) || FAILED(folder->GetPath(0, path.put())) || !path) {
            continue;  // a virtual folder, or one that does not exist here
        }
        KNOWNFOLDER_DEFINITION definition = {};
        // The question mark stays when the definition can't be read or has no name, so the folder
        // is still checked. The name is copied into the string before the definition's fields are
        // freed.
        std::wstring name = L"?";
        if (SUCCEEDED(folder->GetFolderDefinition(&definition))) {
            if (definition.pszName != nullptr) name = definition.pszName;
            ::FreeKnownFolderDefinitionFields(&definition);
        }
        folders.push_back({name, path.get()});
    }
    ::CoTaskMemFree(ids);
    return folders;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so without the first
    // test a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(CheckInstallFolderTest, EveryKnownFolderOfTheSystemAndEveryFolderAboveItIsRefused) {
    const std::vector<ListedKnownFolder> known = SystemKnownFolders();
    // Collected once and handed to each check below, so that all paths are judged against the same
    // set and it isn't gathered again for each of them.
    const uninstall::ProtectedFolderSet set =
        uninstall::CollectProtectedFolders(uninstall::ProtectedFolderPaths(), uninstall::ProtectedTreePaths());
    size_t checked = 0;
    for (const ListedKnownFolder& folder : known) {
        // The system can list a path where no folder exists. Such a path has no identity to
        // compare and is left out.
        if (!IsFolder(folder.path)) continue;
        std::vector<std::wstring> paths = {folder.path};
        for (std::wstring& ancestor : uninstall::AncestorPaths(folder.path)) paths.push_back(std::move(ancestor));
        size_t refusedAbove = 0;
        for (const std::wstring& path : paths) {
            const base::unique_hfile handle = uninstall::OpenFolderNoFollow(path);
            const InstallFolderVerdict verdict = uninstall::CheckInstallFolder(path, handle.get(), set);
            // Any refusal will do, because the kind differs along the way up: a folder above may
            // be protected itself, merely hold a protected one, or be the volume root.
            EXPECT_NE(verdict, InstallFolderVerdict::Allowed)
                << base::ToUtf8(folder.name) << " " << ::testing::PrintToString(path);
            if (path != folder.path && verdict != InstallFolderVerdict::Allowed) ++refusedAbove;
            if (path == folder.path) {
                // The table the run shows: each known folder and its verdict.
                std::printf("%-28s %-20s %s", base::ToUtf8(folder.name).c_str(),
                            ::testing::PrintToString(verdict).c_str(), base::ToUtf8(path).c_str());
            }
            ++checked;
        }
        // Ends the output row that the loop began for the known folder itself. One is taken off
        // because the first path is that folder and not one above it, so a Desktop with three
        // ancestors reads 3 of 3.
        std::printf(" (%zu of %zu folders above refused)\n", refusedAbove, paths.size() - 1);
    }
    // Wine lists about a hundred known folders, some fifty with a folder here.
    EXPECT_GE(checked, 40u) << known.size() << " known folders listed";
}

TEST(CheckInstallFolderTest, EverythingAtOrBelowTheWindowsFolderAndTheMicrosoftDataFoldersIsRefused) {
    wchar_t windowsBuffer[MAX_PATH] = {};
    wchar_t systemBuffer[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windowsBuffer, MAX_PATH), 0u);
    ASSERT_GT(::GetSystemDirectoryW(systemBuffer, MAX_PATH), 0u);
    const std::wstring windows = windowsBuffer;
    const std::wstring system = systemBuffer;
    const std::wstring programData = KnownFolder(FOLDERID_ProgramData);
    const std::wstring local = KnownFolder(FOLDERID_LocalAppData);
    const std::wstring roaming = KnownFolder(FOLDERID_RoamingAppData);
    const std::wstring localLow = KnownFolder(FOLDERID_LocalAppDataLow);
    const std::wstring profile = KnownFolder(FOLDERID_Profile);
    const std::wstring programFiles = KnownFolder(FOLDERID_ProgramFiles);
    // All of these are put in front of other text below, where an empty one would give a path
    // outside the folder that is meant.
    ASSERT_FALSE(programData.empty() || local.empty() || roaming.empty() || localLow.empty() || profile.empty() ||
                 programFiles.empty());
    const std::wstring unique = testing_support::UniqueName(L"Game");
    MadeFolders made;
    // Another player's profile, known only from the ProfileList key.
    const std::wstring other = ParentOf(profile) + L"\\" + testing_support::UniqueName(L"Other");
    testing_support::ScopedRegistryEntries profileList;
    // The process id ends the key name, so test runs side by side use different entries. The entry
    // must be there before the first call of Check below, as nothing else marks this folder as a
    // profile.
    ASSERT_TRUE(profileList.Add(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                                L"S-1-5-21-1-2-3-" + std::to_wstring(::GetCurrentProcessId()),
                                {{L"ProfileImagePath", other}}));
    // Listed from the top down, each level on its own, so that made records them all and can take
    // them away again from the deepest up.
    for (const std::wstring& level : {other, other + L"\\AppData", other + L"\\AppData\\Local",
                                      other + L"\\AppData\\Local\\Microsoft", other + L"\\Games"}) {
        made.Make(level);
    }
    // The Microsoft folders of application data, made where this prefix lacks them.
    for (const std::wstring& level : {programData + L"\\Microsoft", local + L"\\Microsoft", roaming + L"\\Microsoft",
                                      localLow, localLow + L"\\Microsoft"}) {
        made.Make(level);
    }
    // A protected tree refuses what lies below it with this verdict, while the top folder of the
    // tree is expected as ProtectedFolder.
    const InstallFolderVerdict inside = InstallFolderVerdict::InsideProtectedTree;
    // WindowsFonts lies below Windows but expects ProtectedFolder, as being protected itself
    // outranks being inside a tree. Two of the allowed rows only look protected: the
    // MicrosoftGames folder and the one whose name begins with the Windows path. With C:\Windows,
    // the latter is a sibling such as C:\WindowsGame, which a comparison of leading text would
    // wrongly place inside the tree.
    const std::vector<FolderCase> cases = {
        {"Windows", windows, InstallFolderVerdict::ProtectedFolder},
        {"WindowsTemp", made.Make(windows + L"\\Temp"), inside},
        {"GameInWindowsTemp", made.Make(windows + L"\\Temp\\" + unique), inside},
        {"WindowsFonts", made.Make(windows + L"\\Fonts"), InstallFolderVerdict::ProtectedFolder},
        {"SystemDrivers", made.Make(system + L"\\drivers"), inside},
        {"DeepBelowWindows", made.Make(made.Make(windows + L"\\" + unique) + L"\\Sub"), inside},
        {"WindowsTempBy83Name", ShortName(windows + L"\\Temp"), inside},
        {"WindowsTempInCapitals", Upper(windows + L"\\Temp"), inside},
        {"ProgramDataMicrosoft", programData + L"\\Microsoft", InstallFolderVerdict::ProtectedFolder},
        {"GameInProgramDataMicrosoft", made.Make(programData + L"\\Microsoft\\" + unique), inside},
        {"GameInLocalMicrosoft", made.Make(local + L"\\Microsoft\\" + unique), inside},
        {"GameInRoamingMicrosoft", made.Make(roaming + L"\\Microsoft\\" + unique), inside},
        {"GameInLocalLowMicrosoft", made.Make(localLow + L"\\Microsoft\\" + unique), inside},
        {"OtherProfilesLocalMicrosoft", other + L"\\AppData\\Local\\Microsoft", InstallFolderVerdict::ProtectedFolder},
        {"GameInOtherProfilesLocalMicrosoft", made.Make(other + L"\\AppData\\Local\\Microsoft\\" + unique), inside},
        {"OtherProfile", other, InstallFolderVerdict::ProtectedFolder},
        // Game folders beside them stay allowed.
        {"BelowProgramFiles", made.Make(programFiles + L"\\" + unique), InstallFolderVerdict::Allowed},
        {"BelowTheProfile", made.Make(made.Make(profile + L"\\Games") + L"\\" + unique), InstallFolderVerdict::Allowed},
        {"BelowLocalAppData", made.Make(local + L"\\" + unique), InstallFolderVerdict::Allowed},
        {"BelowAFolderNamedLikeMicrosoft", made.Make(made.Make(local + L"\\MicrosoftGames") + L"\\" + unique),
         InstallFolderVerdict::Allowed},
        {"BelowProgramData", made.Make(programData + L"\\" + unique), InstallFolderVerdict::Allowed},
        {"BesideWindowsByName", made.Make(windows + unique), InstallFolderVerdict::Allowed},
        {"BelowOtherProfile", made.Make(other + L"\\Games\\" + unique), InstallFolderVerdict::Allowed},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name + " " + ::testing::PrintToString(c.path));
        // A path that doesn't exist can come out as Allowed, so a row whose folder could not be
        // made might pass without testing anything. This also catches an empty result from
        // ShortName.
        ASSERT_TRUE(IsFolder(c.path));
        EXPECT_EQ(Check(c.path), c.verdict);
    }
}

TEST(CheckInstallFolderTest, ALinkToAProtectedFolderIsRefusedAndALinkToAGameFolderIsNot) {
    ScratchDir scratch(L"protected");
    const std::wstring publicFolder = KnownFolder(FOLDERID_Public);
    ASSERT_TRUE(MakeDirectories(scratch / L"Games\\Real"));
    // From TEMP\protected-N\Games up to the drive root, then down to the public profile.
    std::wstring up;
    // Adds one step up for each backslash in the scratch path. C:\Temp\protected-1 has two, and
    // the extra step in the link target below leaves the Games folder that holds the link, so
    // three steps lead to C:\.
    for (size_t at = 0; (at = scratch.Path().find(L'\\', at + 1)) != std::wstring::npos;) up += L"..\\";
    // substr(3) drops the drive and its backslash from the public folder. The relative target
    // therefore works only when the scratch folder and the public profile are on the same drive.
    testing_support::ScopedDirectoryLink toPublic(scratch / L"Games\\Public", up + L"..\\" + publicFolder.substr(3));
    testing_support::ScopedDirectoryLink toGame(scratch / L"Games\\Other", L"Real");
    // Without real links the second check would judge a missing or plain folder, and Allowed would
    // prove nothing.
    ASSERT_TRUE(toPublic.IsLink() && toGame.IsLink());
    EXPECT_EQ(Check(scratch / L"Games\\Public"), InstallFolderVerdict::ProtectedFolder);
    EXPECT_EQ(Check(scratch / L"Games\\Other"), InstallFolderVerdict::Allowed);
}

TEST(CheckInstallFolderTest, TheRootOfAMappedDriveIsRefusedAndAFolderOnItIsNot) {
    ScratchDir scratch(L"protected");
    ASSERT_TRUE(MakeDirectories(scratch / L"Drive\\Game"));
    // The letter stands for an ordinary folder inside the scratch folder, which is deep below the
    // real volume's root. The verdict VolumeRoot is nevertheless expected for it, since for the
    // user this folder is a whole drive.
    testing_support::ScopedDriveLetter drive(scratch / L"Drive");
    const std::wstring root = drive.Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Check(root), InstallFolderVerdict::VolumeRoot);
    EXPECT_EQ(Check(base::LowerAsciiLetters(std::wstring_view(root))), InstallFolderVerdict::VolumeRoot);
    // Without its backslash the drive means its current folder, so the answer changes from
    // VolumeRoot to NotFullyQualified.
    EXPECT_EQ(Check(root.substr(0, 2)), InstallFolderVerdict::NotFullyQualified);
    EXPECT_EQ(Check(root + L"Game"), InstallFolderVerdict::Allowed);
    // The text goes on after the root, so the verdict has to come from where the path leads and
    // not from how it is written.
    EXPECT_EQ(Check(root + L"Game\\.."), InstallFolderVerdict::VolumeRoot);
    // The device forms of the drive name the whole volume, with a separator or without.
    const std::wstring letter = root.substr(0, 2);
    for (const std::wstring& device : {L"\\\\?\\" + letter, L"\\\\.\\" + letter, L"\\\\?\\" + letter + L"\\",
                                       L"\\\\.\\" + letter + L"\\", L"\\\\?\\" + letter + L"\\Game\\.."}) {
        EXPECT_EQ(Check(device), InstallFolderVerdict::VolumeRoot) << ::testing::PrintToString(device);
    }
    // The device prefix alone is no reason to refuse: a folder below the drive gets the same
    // verdict as in its plain spelling.
    EXPECT_EQ(Check(L"\\\\?\\" + letter + L"\\Game"), InstallFolderVerdict::Allowed);
    EXPECT_EQ(Check(L"\\\\.\\" + letter + L"\\Game"), InstallFolderVerdict::Allowed);
    // Repeats the check on a drive letter that this test didn't map.
    EXPECT_EQ(Check(L"\\\\?\\C:"), InstallFolderVerdict::VolumeRoot);
}

}  // namespace
