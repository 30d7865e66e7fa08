#include <gtest/gtest.h>

#include <shlobj.h>
#include <knownfolders.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "uninstall/install_folder.h"
#include "uninstall/protected_folders.h"

namespace uninstall {
void PrintTo(InstallFolderVerdict verdict, std::ostream* out) {
    static const char* const kNames[] = {"Allowed", "NotFullyQualified", "VolumeRoot", "ProtectedFolder",
                                         "HoldsProtectedFolder"};
    *out << kNames[static_cast<int>(verdict)];
}
}  // namespace uninstall

namespace {

using testing_support::MakeDirectories;
using testing_support::ScratchDir;
using uninstall::FolderIdentity;
using uninstall::InstallFolderVerdict;

// ---- pure decisions --------------------------------------------------------

struct QualifiedCase {
    const wchar_t* path;
    bool fullyQualified;
};

TEST(IsFullyQualifiedPathTest, OnlyPathsThatNeedNoCurrentDriveOrFolder) {
    const QualifiedCase cases[] = {
        {L"C:\\Games\\X", true},  {L"d:/games", true},          {L"C:\\", true},
        {L"\\\\srv\\share", true}, {L"\\\\srv\\share\\g", true}, {L"\\\\?\\C:\\g", true},
        {L"\\\\.\\C:\\g", true},   {L"", false},                 {L"Games", false},
        {L".\\Games", false},      {L"..\\Games", false},        {L"C:", false},
        {L"C:Games", false},       {L"\\Games", false},          {L"/Games", false},
        {L"\\\\srv", false},       {L"\\\\srv\\", false},        {L"\\\\?\\", false},
        {L"\"C:\\Games\"", false}, {L"1:\\Games", false},
    };
    for (const QualifiedCase& c : cases) {
        EXPECT_EQ(uninstall::IsFullyQualifiedPath(c.path), c.fullyQualified) << ::testing::PrintToString(c.path);
    }
}

struct AncestorCase {
    const wchar_t* path;
    std::vector<std::wstring> ancestors;
};

TEST(AncestorPathsTest, EveryHoldingFolderNearestFirstUpToTheRoot) {
    const AncestorCase cases[] = {
        {L"C:\\users\\me\\Desktop", {L"C:\\users\\me", L"C:\\users", L"C:\\"}},
        {L"C:/users//me/", {L"C:\\users", L"C:\\"}},
        {L"C:\\", {}},
        {L"C:\\Windows", {L"C:\\"}},
        {L"\\\\srv\\share\\a\\b", {L"\\\\srv\\share\\a", L"\\\\srv\\share\\"}},
        {L"\\\\srv\\share", {}},
        {L"\\\\?\\C:\\users\\Public", {L"\\\\?\\C:\\users", L"\\\\?\\C:\\"}},
        {L"\\\\?\\UNC\\srv\\share\\a", {L"\\\\?\\UNC\\srv\\share\\"}},
        {L"users\\me", {}},
        {L"", {}},
    };
    for (const AncestorCase& c : cases) {
        EXPECT_EQ(uninstall::AncestorPaths(c.path), c.ancestors) << ::testing::PrintToString(c.path);
    }
}

TEST(SamePathTextTest, IgnoresCaseTrailingSeparatorsAndSlashDirection) {
    EXPECT_TRUE(uninstall::SamePathText(L"C:\\", L"c:"));
    EXPECT_TRUE(uninstall::SamePathText(L"Q:\\", L"q:/"));
    EXPECT_TRUE(uninstall::SamePathText(L"C:\\Mnt\\Vol\\", L"c:/mnt/vol"));
    EXPECT_FALSE(uninstall::SamePathText(L"C:\\Mnt\\Vol\\Game", L"C:\\Mnt\\Vol\\"));
    EXPECT_FALSE(uninstall::SamePathText(L"C:\\Games", L"D:\\Games"));
}

struct JudgeCase {
    const char* name;
    uninstall::InstallFolderFacts facts;
    InstallFolderVerdict verdict;
};

TEST(JudgeInstallFolderTest, RefusesEachKindOfFolderAndAllowsTheRest) {
    const FolderIdentity game{7, 100};
    const FolderIdentity link{7, 101};
    const FolderIdentity users{7, 2};
    const FolderIdentity profile{7, 3};
    const FolderIdentity root{7, 1};
    uninstall::ProtectedFolderSet set;
    set.AddFolder(profile);
    set.AddHolder(users);
    set.AddHolder(root);
    const JudgeCase cases[] = {
        {"Relative", {false, false, {game}, {root}}, InstallFolderVerdict::NotFullyQualified},
        {"RootByText", {true, true, {}, {}}, InstallFolderVerdict::VolumeRoot},
        {"RootByIdentity", {true, false, {root}, {root}}, InstallFolderVerdict::VolumeRoot},
        {"ProtectedItself", {true, false, {profile}, {root}}, InstallFolderVerdict::ProtectedFolder},
        {"ProtectedBehindALink", {true, false, {link, profile}, {root}}, InstallFolderVerdict::ProtectedFolder},
        {"Holder", {true, false, {users}, {root}}, InstallFolderVerdict::HoldsProtectedFolder},
        {"GameFolder", {true, false, {game}, {root}}, InstallFolderVerdict::Allowed},
        {"SameFileIdOtherVolume", {true, false, {FolderIdentity{8, 3}}, {root}}, InstallFolderVerdict::Allowed},
        {"NothingKnownOfIt", {true, false, {}, {root}}, InstallFolderVerdict::Allowed},
    };
    for (const JudgeCase& c : cases) {
        EXPECT_EQ(uninstall::JudgeInstallFolder(c.facts, set), c.verdict) << c.name;
    }
}

TEST(ProtectedFolderMessageTest, NamesTheFolderAndSaysNothingWasRemoved) {
    const std::wstring text = uninstall::ProtectedFolderMessage(L"D:\\");
    EXPECT_NE(text.find(L"“D:\\”"), std::wstring::npos);
    EXPECT_NE(text.find(L"没有删除任何内容"), std::wstring::npos);
    EXPECT_NE(text.find(L"手动删除"), std::wstring::npos);
}

// ---- real folders of this system ------------------------------------------

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    base::unique_cotaskmem_string path;
    if (FAILED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, path.put())) || !path) return {};
    return path.get();
}

std::wstring ShortName(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, length);
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring ParentOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// A profile the ProfileList key names (the first one).
std::wstring ProfileListProfile() {
    base::unique_hkey list;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                        KEY_READ, list.put()) != ERROR_SUCCESS) {
        return {};
    }
    wchar_t name[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(list.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return {};
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    // Without RRF_NOEXPAND an expandable value comes back expanded, as REG_SZ.
    if (::RegGetValueW(list.get(), name, L"ProfileImagePath", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
}

InstallFolderVerdict Check(const std::wstring& path) {
    base::unique_hfile folder = uninstall::OpenFolderNoFollow(path);
    return uninstall::CheckInstallFolder(path, folder.get());
}

struct FolderCase {
    std::string name;
    std::wstring path;
    InstallFolderVerdict verdict;
};

// Removes the folders a test made outside its scratch folder.
class MadeFolders {
public:
    std::wstring Make(const std::wstring& path) {
        if (MakeDirectories(path)) made_.push_back(path);
        return path;
    }
    ~MadeFolders() {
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
    ASSERT_FALSE(programFiles.empty() || profile.empty() || publicFolder.empty() || roaming.empty());
    wchar_t windows[MAX_PATH] = {};
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    ScratchDir scratch(L"protected");
    MadeFolders made;
    const std::wstring unique = testing_support::UniqueName(L"Game");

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
        if (c.verdict != InstallFolderVerdict::NotFullyQualified && c.path.empty()) {
            ADD_FAILURE() << "no such folder here";
            continue;
        }
        EXPECT_EQ(Check(c.path), c.verdict);
    }
    ::RemoveDirectoryW((profile + L"\\Games").c_str());  // only when this test made it and left it empty
}

TEST(CheckInstallFolderTest, ALinkToAProtectedFolderIsRefusedAndALinkToAGameFolderIsNot) {
    ScratchDir scratch(L"protected");
    const std::wstring publicFolder = KnownFolder(FOLDERID_Public);
    ASSERT_TRUE(MakeDirectories(scratch / L"Games\\Real"));
    // From TEMP\protected-N\Games up to the drive root, then down to the public profile.
    std::wstring up;
    for (size_t at = 0; (at = scratch.Path().find(L'\\', at + 1)) != std::wstring::npos;) up += L"..\\";
    testing_support::ScopedDirectoryLink toPublic(scratch / L"Games\\Public", up + L"..\\" + publicFolder.substr(3));
    testing_support::ScopedDirectoryLink toGame(scratch / L"Games\\Other", L"Real");
    ASSERT_TRUE(toPublic.IsLink() && toGame.IsLink());
    EXPECT_EQ(Check(scratch / L"Games\\Public"), InstallFolderVerdict::ProtectedFolder);
    EXPECT_EQ(Check(scratch / L"Games\\Other"), InstallFolderVerdict::Allowed);
}

TEST(CheckInstallFolderTest, TheRootOfAMappedDriveIsRefusedAndAFolderOnItIsNot) {
    ScratchDir scratch(L"protected");
    ASSERT_TRUE(MakeDirectories(scratch / L"Drive\\Game"));
    testing_support::ScopedDriveLetter drive(scratch / L"Drive");
    const std::wstring root = drive.Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Check(root), InstallFolderVerdict::VolumeRoot);
    EXPECT_EQ(Check(base::LowerAsciiLetters(std::wstring_view(root))), InstallFolderVerdict::VolumeRoot);
    EXPECT_EQ(Check(root.substr(0, 2)), InstallFolderVerdict::NotFullyQualified);
    EXPECT_EQ(Check(root + L"Game"), InstallFolderVerdict::Allowed);
    EXPECT_EQ(Check(root + L"Game\\.."), InstallFolderVerdict::VolumeRoot);
}

}  // namespace
