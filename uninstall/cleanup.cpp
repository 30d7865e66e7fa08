#include "uninstall/cleanup.h"

#include <shlobj.h>

#include "base/unique_handle.h"
#include "uninstall/uninstall_context.h"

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

// A special folder of all users; empty when it cannot be determined.
std::wstring SpecialFolder(int csidl, bool create) {
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, create ? TRUE : FALSE)) return std::wstring();
    return buffer;
}

}  // namespace

void CleanUp(const UninstallConfig& config) {
    RemoveRegistryEntries(config.enName);
    RemoveShortcuts(config);
}

void RemoveRegistryEntries(const std::wstring& enName) {
    if (enName.empty()) return;
    EmptyKey(kUninstallListKey + enName);
    DeleteSubkey(kUninstallListKey, enName);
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
    const std::wstring programs =
        programsFolder.empty() ? std::wstring() : programsFolder + L"\\" + kMakerName + L"\\" + config.chsName + L"\\";
    const std::wstring desktop = desktopFolder.empty() ? std::wstring() : desktopFolder + L"\\";
    std::vector<ShortcutStep> steps;
    auto add = [&steps](ShortcutStep::Kind kind, const std::wstring& folder, const std::wstring& name) {
        if (!folder.empty()) steps.push_back({kind, folder + name});
    };
    for (const std::wstring& shortcut : config.shortcuts) {
        add(ShortcutStep::RemoveFile, desktop, shortcut);
        add(ShortcutStep::RemoveFile, programs, shortcut);
    }
    add(ShortcutStep::RemoveFile, programs, config.chsName + kShortcutExtension);
    add(ShortcutStep::RemoveFile, programs, kUninstallShortcutPrefix + config.chsName + kShortcutExtension);
    add(ShortcutStep::RemoveFolder, programs, L"");
    add(ShortcutStep::RemoveFile, desktop, config.chsName + kShortcutExtension);
    return steps;
}

void RemoveShortcuts(const UninstallConfig& config) {
    const std::wstring programsFolder = SpecialFolder(CSIDL_COMMON_PROGRAMS, true);
    const std::wstring desktopFolder = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY, false);
    for (const ShortcutStep& step : ShortcutSteps(config, programsFolder, desktopFolder)) {
        if (step.kind == ShortcutStep::RemoveFile) {
            ::DeleteFileW(step.path.c_str());
        } else {
            ::RemoveDirectoryW(step.path.c_str());
        }
    }
}

}  // namespace uninstall

void CUninstallContext::CleanUp() const { uninstall::CleanUp(Config()); }
