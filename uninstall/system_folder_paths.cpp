#include "uninstall/system_folder_paths.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <knownfolders.h>

#include "base/com_ptr.h"
#include "base/unique_handle.h"
#include "uninstall/path_text.h"

namespace uninstall {

namespace {

// Asked for one by one when the known-folder manager lists nothing (it lists
// all of them otherwise, and each lookup costs the same again).
const KNOWNFOLDERID* const kEssentialKnownFolders[] = {
    &FOLDERID_Windows,           &FOLDERID_System,          &FOLDERID_SystemX86,
    &FOLDERID_ProgramFiles,      &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64,
    &FOLDERID_ProgramFilesCommon, &FOLDERID_ProgramFilesCommonX86, &FOLDERID_ProgramFilesCommonX64,
    &FOLDERID_ProgramData,       &FOLDERID_UserProfiles,    &FOLDERID_Public,
    &FOLDERID_Profile,           &FOLDERID_Desktop,         &FOLDERID_Documents,
    &FOLDERID_Downloads,         &FOLDERID_Music,           &FOLDERID_Pictures,
    &FOLDERID_Videos,            &FOLDERID_SavedGames,      &FOLDERID_RoamingAppData,
    &FOLDERID_LocalAppData,      &FOLDERID_LocalAppDataLow, &FOLDERID_PublicDesktop,
    &FOLDERID_PublicDocuments,   &FOLDERID_PublicDownloads, &FOLDERID_PublicMusic,
    &FOLDERID_PublicPictures,    &FOLDERID_PublicVideos,
};

// The temporary folders the program may use, and the 64-bit program folders,
// which a 32-bit program learns only from its environment.
const wchar_t* const kProtectedEnvironmentFolders[] = {L"TEMP", L"TMP", L"ProgramW6432", L"CommonProgramW6432"};

// Values of the ProfileList key that name profile folders beside the
// per-user subkeys' ProfileImagePath.
const wchar_t* const kProfileListFolderValues[] = {L"ProfilesDirectory", L"Public", L"Default", L"ProgramData",
                                                   L"AllUsersProfile"};
const wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    base::unique_cotaskmem_string path;
    if (FAILED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.put())) || !path) return {};
    return path.get();
}

// Every known folder the system lists, with the path it has for the current
// user (a common folder has the same path for all). Virtual folders have none.
// False when the list could not be read.
bool AddListedKnownFolders(std::vector<std::wstring>& paths) {
    // COM is initialised on this thread by the program's entry point; a caller
    // without it (a tool, a test) gets it for the time of the enumeration.
    const base::ScopedCoInitialize com;
    base::ComPtr<IKnownFolderManager> manager;
    if (FAILED(::CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                  manager.putVoid()))) {
        return false;
    }
    KNOWNFOLDERID* ids = nullptr;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(&ids, &count)) || ids == nullptr) return false;
    for (UINT index = 0; index < count; ++index) {
        base::ComPtr<IKnownFolder> folder;
        if (FAILED(manager->GetFolder(ids[index], folder.put()))) continue;
        base::unique_cotaskmem_string path;
        if (SUCCEEDED(folder->GetPath(KF_FLAG_DONT_VERIFY, path.put())) && path) paths.push_back(path.get());
    }
    ::CoTaskMemFree(ids);
    return count > 0;
}

std::wstring Expanded(const std::wstring& text) {
    const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) return text;
    std::wstring result(needed, L'\0');
    const DWORD length = ::ExpandEnvironmentStringsW(text.c_str(), result.data(), needed);
    if (length == 0 || length > needed) return text;
    result.resize(length - 1);
    return result;
}

std::wstring EnvironmentValue(const wchar_t* name) {
    const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    if (length == 0 || length >= needed) return {};
    value.resize(length);
    return value;
}

// A text value of `key` (a subkey when `subkey` is given), expanded.
std::wstring RegistryFolder(HKEY key, const wchar_t* subkey, const wchar_t* name) {
    DWORD size = 0;
    const DWORD types = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (::RegGetValueW(key, subkey, name, types, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(key, subkey, name, types, nullptr, value.data(), &size) != ERROR_SUCCESS) return {};
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return Expanded(value);
}

struct ProfileListFolders {
    std::vector<std::wstring> profiles;  // ProfileImagePath of each profile, and the Default profile
    std::vector<std::wstring> others;    // the folders that hold profiles, the public profile, ProgramData
    std::vector<std::wstring> programData;
};

// Every folder the ProfileList key names, in both registry views.
ProfileListFolders ReadProfileList() {
    ProfileListFolders folders;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        base::unique_hkey list;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileListKey, 0, KEY_READ | view, list.put()) != ERROR_SUCCESS) {
            continue;
        }
        for (const wchar_t* value : kProfileListFolderValues) {
            const std::wstring name = value;
            std::vector<std::wstring>& target = name == L"Default"       ? folders.profiles
                                                : name == L"ProgramData" ? folders.programData
                                                                         : folders.others;
            target.push_back(RegistryFolder(list.get(), nullptr, value));
        }
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD length = 256;
            const LSTATUS status =
                ::RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA) continue;  // no profile subkey (a SID) is that long
            if (status != ERROR_SUCCESS) break;
            folders.profiles.push_back(RegistryFolder(list.get(), name, L"ProfileImagePath"));
        }
    }
    return folders;
}

std::wstring SystemFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = query(buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

std::vector<std::wstring> FullyQualifiedOnly(std::vector<std::wstring> paths) {
    std::vector<std::wstring> usable;
    for (std::wstring& path : paths) {
        if (IsFullyQualifiedPath(path)) usable.push_back(std::move(path));
    }
    return usable;
}

}  // namespace

std::vector<std::wstring> ProfileMicrosoftFolders(const std::wstring& profile) {
    if (profile.empty()) return {};
    const std::wstring appData = profile + (profile.back() == L'\\' ? L"" : L"\\") + L"AppData\\";
    return {appData + L"Local\\Microsoft", appData + L"Roaming\\Microsoft", appData + L"LocalLow\\Microsoft"};
}

std::vector<std::wstring> ProtectedFolderPaths() {
    std::vector<std::wstring> paths;
    if (!AddListedKnownFolders(paths)) {
        for (const KNOWNFOLDERID* id : kEssentialKnownFolders) paths.push_back(KnownFolder(*id));
    }
    paths.push_back(SystemFolder(::GetWindowsDirectoryW));
    paths.push_back(SystemFolder(::GetSystemWindowsDirectoryW));
    paths.push_back(SystemFolder(::GetSystemDirectoryW));
    paths.push_back(SystemFolder(::GetSystemWow64DirectoryW));
    wchar_t temp[MAX_PATH + 1];
    const DWORD tempLength = ::GetTempPathW(MAX_PATH + 1, temp);
    if (tempLength > 0 && tempLength <= MAX_PATH) paths.emplace_back(temp, tempLength);
    for (const wchar_t* name : kProtectedEnvironmentFolders) paths.push_back(EnvironmentValue(name));
    ProfileListFolders profileList = ReadProfileList();
    for (std::wstring& path : profileList.profiles) paths.push_back(std::move(path));
    for (std::wstring& path : profileList.others) paths.push_back(std::move(path));
    for (std::wstring& path : profileList.programData) paths.push_back(std::move(path));
    return FullyQualifiedOnly(std::move(paths));
}

std::vector<std::wstring> ProtectedTreePaths() {
    std::vector<std::wstring> paths = {SystemFolder(::GetWindowsDirectoryW), SystemFolder(::GetSystemWindowsDirectoryW),
                                       KnownFolder(FOLDERID_Windows)};
    const ProfileListFolders profileList = ReadProfileList();
    std::vector<std::wstring> programData = profileList.programData;
    programData.push_back(KnownFolder(FOLDERID_ProgramData));
    for (const std::wstring& folder : programData) {
        if (!folder.empty()) paths.push_back(folder + L"\\Microsoft");
    }
    // The current user's application data, wherever it was moved to.
    for (const KNOWNFOLDERID* id : {&FOLDERID_LocalAppData, &FOLDERID_RoamingAppData, &FOLDERID_LocalAppDataLow}) {
        const std::wstring folder = KnownFolder(*id);
        if (!folder.empty()) paths.push_back(folder + L"\\Microsoft");
    }
    for (const std::wstring& profile : profileList.profiles) {
        for (std::wstring& folder : ProfileMicrosoftFolders(profile)) paths.push_back(std::move(folder));
    }
    return FullyQualifiedOnly(std::move(paths));
}

}  // namespace uninstall
