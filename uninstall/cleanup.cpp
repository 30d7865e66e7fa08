#include "uninstall/cleanup.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "base/file_io.h"
#include "base/final_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "uninstall/folder_handles.h"

namespace uninstall {

namespace {

// Opens `path` below HKEY_LOCAL_MACHINE, creating it when missing.
base::unique_hkey OpenOrCreate(const std::wstring& path) {
    base::unique_hkey key;
    if (::RegCreateKeyW(HKEY_LOCAL_MACHINE, path.c_str(), key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

void EmptyKey(const std::wstring& path) {
    if (base::unique_hkey key = OpenOrCreate(path)) DeleteKeyValues(key.get());
}

void DeleteSubkey(const std::wstring& parentPath, const std::wstring& name) {
    if (base::unique_hkey parent = OpenOrCreate(parentPath)) ::RegDeleteKeyW(parent.get(), name.c_str());
}

bool IsForbiddenNameCharacter(wchar_t c) { return c < 32 || std::wcschr(L"<>:\"|?*", c) != nullptr; }

// Whether a path segment names a device: the part before its first dot,
// without trailing blanks, is a reserved name whatever extension follows.
bool IsReservedDeviceName(std::wstring_view segment) {
    std::wstring_view stem = segment.substr(0, segment.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    const std::wstring name = base::LowerAsciiLetters(stem);
    for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"}) {
        if (name == device) return true;
    }
    const bool numbered = name.size() == 4 && (name.compare(0, 3, L"com") == 0 || name.compare(0, 3, L"lpt") == 0);
    const wchar_t digit = numbered ? name[3] : L'\0';
    return numbered && ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                        digit == L'\u00B3');
}

bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view ending) {
    return text.size() >= ending.size() &&
           base::LowerAsciiLetters(text.substr(text.size() - ending.size())) == ending;
}

}  // namespace

std::wstring NormalizedSeparators(std::wstring_view path) {
    std::wstring result;
    result.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'/') c = L'\\';
        if (c == L'\\' && !result.empty() && result.back() == L'\\') continue;
        result += c;
    }
    return result;
}

bool IsConfinedRelativePath(std::wstring_view path) {
    const std::wstring normalized = NormalizedSeparators(path);
    if (normalized.empty() || normalized.front() == L'\\') return false;  // a root, or a share
    for (size_t start = 0;;) {
        const size_t end = std::min(normalized.find(L'\\', start), normalized.size());
        const std::wstring_view segment = std::wstring_view(normalized).substr(start, end - start);
        if (segment.empty()) return false;
        // ".", ".." and any name Win32 would shorten by dropping trailing
        // dots and blanks ("...", ".. ", "Tools.").
        if (segment.back() == L'.' || segment.back() == L' ') return false;
        for (wchar_t c : segment) {
            if (IsForbiddenNameCharacter(c)) return false;  // ":" also: a drive or an alternate stream
        }
        if (IsReservedDeviceName(segment)) return false;
        if (end == normalized.size()) return true;
        start = end + 1;
    }
}

bool IsUsableShortcutEntry(std::wstring_view entry) {
    const std::wstring normalized = NormalizedSeparators(entry);
    return IsConfinedRelativePath(normalized) &&
           (EndsWithIgnoringCase(normalized, L".lnk") || EndsWithIgnoringCase(normalized, L".url"));
}

bool IsUsableShortcutFolderName(std::wstring_view chsName) { return IsConfinedRelativePath(chsName); }

bool IsUsableRegistryKeyName(std::wstring_view enName) {
    return !enName.empty() && enName.find(L'\\') == std::wstring_view::npos && enName != L"." && enName != L"..";
}

void CleanUpBeforeWalk(const UninstallConfig& config) {
    RemoveMakerEntry(config.enName);
    RemoveShortcuts(config);
}

void CleanUpAfterWalk(const UninstallConfig& config) { RemoveUninstallListEntry(config.enName); }

void RemoveRegistryEntries(const std::wstring& enName) {
    RemoveUninstallListEntry(enName);
    RemoveMakerEntry(enName);
}

void RemoveUninstallListEntry(const std::wstring& enName) {
    if (!IsUsableRegistryKeyName(enName)) return;
    EmptyKey(kUninstallListKey + enName);
    DeleteSubkey(kUninstallListKey, enName);
}

void RemoveMakerEntry(const std::wstring& enName) {
    if (!IsUsableRegistryKeyName(enName)) return;
    EmptyKey(kMakerKey + enName);
    DeleteSubkey(kMakerKey, enName);
}

void DeleteKeyValues(HKEY key) {
    DWORD valueCount = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS ||
        valueCount == 0) {
        return;
    }
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < valueCount; ++index) {
        wchar_t name[kValueNameBuffer];
        DWORD length = kValueNameBuffer;
        if (::RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
        names.emplace_back(name, length);
    }
    for (const std::wstring& name : names) {
        const LSTATUS status = ::RegDeleteValueW(key, name.c_str());
        if (status != ERROR_SUCCESS) ::OutputDebugStringW((std::to_wstring(status) + L"\n").c_str());
    }
}

std::vector<ShortcutStep> ShortcutSteps(const UninstallConfig& config, const std::wstring& programsFolder,
                                        const std::wstring& desktopFolder) {
    // A chsName that could reach outside the maker's folder (or the desktop)
    // names none of the game's shortcuts: those steps are left out.
    const bool chsNameUsable = IsUsableShortcutFolderName(config.chsName);
    const std::wstring chsName = chsNameUsable ? NormalizedSeparators(config.chsName) : std::wstring();
    const bool inPrograms = !programsFolder.empty() && chsNameUsable;
    const std::wstring gameFolder = std::wstring(kMakerName) + L"\\" + chsName;
    std::vector<ShortcutStep> steps;
    auto inGameFolder = [&](ShortcutStep::Kind kind, const std::wstring& name) {
        if (inPrograms) steps.push_back({kind, programsFolder, name.empty() ? gameFolder : gameFolder + L"\\" + name});
    };
    auto onDesktop = [&](const std::wstring& name) {
        if (!desktopFolder.empty()) steps.push_back({ShortcutStep::RemoveFile, desktopFolder, name});
    };
    for (const std::wstring& shortcut : config.shortcuts) {
        if (!IsUsableShortcutEntry(shortcut)) continue;
        const std::wstring name = NormalizedSeparators(shortcut);
        onDesktop(name);
        inGameFolder(ShortcutStep::RemoveFile, name);
    }
    inGameFolder(ShortcutStep::RemoveFile, chsName + kShortcutExtension);
    inGameFolder(ShortcutStep::RemoveFile, kUninstallShortcutPrefix + chsName + kShortcutExtension);
    inGameFolder(ShortcutStep::RemoveFolder, L"");
    if (chsNameUsable) onDesktop(chsName + kShortcutExtension);
    return steps;
}

namespace {

// The all-users folder a step starts from, opened through the path the system
// gives for it: a link on that path is the system's own doing.
base::unique_hfile OpenShortcutRoot(const std::wstring& path) {
    if (path.empty()) return {};
    return base::unique_hfile(::CreateFileW(path.c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path of an open folder as a plain full path: the system's final path
// without its "\\?\" (or "\\?\UNC\") prefix. Empty when the system cannot tell.
std::wstring PlainPathOf(HANDLE folder) {
    const std::wstring finalPath = base::FinalPathOf(folder);
    if (finalPath.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + finalPath.substr(8);
    if (finalPath.compare(0, 4, L"\\\\?\\") == 0) return finalPath.substr(4);
    return {};
}

// Whether `child`, opened by `name` relative to `parent`, is that entry itself:
// no reparse point, and the system names it by the parent's path and that
// name. Under Wine a link to a file or a folder may show no reparse point and
// open its target; only the name the system gives the handle tells.
bool IsEntryItself(HANDLE parent, std::wstring_view name, HANDLE child) {
    HandleFacts facts;
    if (ReadHandleFacts(child, facts) != 0 || (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    std::wstring expected = PlainPathOf(parent);
    if (expected.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    expected += name;
    return base::IsFinalPath(child, expected);
}

// Opens the entry `relative` below `root` one part at a time, each by its bare
// name relative to the folder before it; the last part as `lastKind` with
// `lastAccess`. Invalid when a part is missing or is not itself (a link).
base::unique_hfile OpenEntryBelow(HANDLE root, std::wstring_view relative, ChildKind lastKind,
                                  ACCESS_MASK lastAccess) {
    base::unique_hfile current;
    HANDLE parent = root;
    for (size_t start = 0; start <= relative.size();) {
        const size_t end = std::min(relative.find(L'\\', start), relative.size());
        const std::wstring_view part = relative.substr(start, end - start);
        const bool last = end == relative.size();
        base::unique_hfile child;
        const ChildKind kind = last ? lastKind : ChildKind::Folder;
        const ACCESS_MASK access = (last ? lastAccess : FILE_TRAVERSE) | FILE_READ_ATTRIBUTES;
        if (part.empty() || OpenChild(parent, part, kind, access, OnClose::Keep, child) != 0 ||
            !IsEntryItself(parent, part, child.get())) {
            return {};
        }
        current = std::move(child);
        parent = current.get();
        start = end + 1;
    }
    return current;
}

}  // namespace

void RemoveShortcuts(const UninstallConfig& config) {
    const std::wstring programsFolder = base::SpecialFolderPath(CSIDL_COMMON_PROGRAMS, true);
    const std::wstring desktopFolder = base::SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, false);
    const base::unique_hfile programsRoot = OpenShortcutRoot(programsFolder);
    const base::unique_hfile desktopRoot = OpenShortcutRoot(desktopFolder);
    HandleDeleter deleter;
    for (const ShortcutStep& step : ShortcutSteps(config, programsFolder, desktopFolder)) {
        const base::unique_hfile& root = step.folder == programsFolder ? programsRoot : desktopRoot;
        if (!root) continue;
        const bool isFile = step.kind == ShortcutStep::RemoveFile;
        // A folder that still holds anything refuses the deletion and stays.
        const base::unique_hfile entry =
            OpenEntryBelow(root.get(), step.relative, isFile ? ChildKind::NonFolder : ChildKind::Folder,
                           isFile ? DELETE : DELETE | FILE_LIST_DIRECTORY);
        if (entry) deleter.Delete(entry.get());
    }
}

}  // namespace uninstall
