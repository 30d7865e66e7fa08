#include "uninstall/cleanup.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "base/file_io.h"
#include "base/text.h"
#include "base/unique_handle.h"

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
    const std::wstring programs = programsFolder.empty() || !chsNameUsable
                                      ? std::wstring()
                                      : programsFolder + L"\\" + kMakerName + L"\\" + chsName + L"\\";
    const std::wstring desktop = desktopFolder.empty() ? std::wstring() : desktopFolder + L"\\";
    std::vector<ShortcutStep> steps;
    auto add = [&steps](ShortcutStep::Kind kind, const std::wstring& folder, const std::wstring& name) {
        if (!folder.empty()) steps.push_back({kind, folder + name});
    };
    for (const std::wstring& shortcut : config.shortcuts) {
        if (!IsUsableShortcutEntry(shortcut)) continue;
        const std::wstring name = NormalizedSeparators(shortcut);
        add(ShortcutStep::RemoveFile, desktop, name);
        add(ShortcutStep::RemoveFile, programs, name);
    }
    add(ShortcutStep::RemoveFile, programs, chsName + kShortcutExtension);
    add(ShortcutStep::RemoveFile, programs, kUninstallShortcutPrefix + chsName + kShortcutExtension);
    add(ShortcutStep::RemoveFolder, programs, L"");
    if (chsNameUsable) add(ShortcutStep::RemoveFile, desktop, chsName + kShortcutExtension);
    return steps;
}

void RemoveShortcuts(const UninstallConfig& config) {
    const std::wstring programsFolder = base::SpecialFolderPath(CSIDL_COMMON_PROGRAMS, true);
    const std::wstring desktopFolder = base::SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, false);
    for (const ShortcutStep& step : ShortcutSteps(config, programsFolder, desktopFolder)) {
        if (step.kind == ShortcutStep::RemoveFile) {
            ::DeleteFileW(step.path.c_str());
        } else {
            ::RemoveDirectoryW(step.path.c_str());
        }
    }
}

}  // namespace uninstall
