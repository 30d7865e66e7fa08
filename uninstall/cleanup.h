// Removal of the game's registry keys and shortcuts, done by the uninstall
// worker before any file is touched. Every failure is silent; the only trace
// is a debugger line for a registry value that cannot be deleted.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uninstall/uninstall_config.h"

namespace uninstall {

inline constexpr const wchar_t* kUninstallListKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const wchar_t* kMakerName = L"Quorvane";
inline constexpr const wchar_t* kMakerKey = L"SoftWare\\Quorvane\\";
inline constexpr const wchar_t* kUninstallShortcutPrefix = L"卸载";
inline constexpr const wchar_t* kShortcutExtension = L".lnk";
constexpr DWORD kValueNameBuffer = 260;

// Registry entries, then shortcuts.
void CleanUp(const UninstallConfig& config);

// The game's keys below the uninstall list key and the maker key of
// HKEY_LOCAL_MACHINE (32-bit view for a 32-bit build: no view flag). A key
// that still has subkeys stays, emptied of its values; the maker key itself
// is never removed. Nothing is touched when `enName` is empty.
void RemoveRegistryEntries(const std::wstring& enName);

// Deletes every value of `key`; a failure writes its code and a line feed to
// the debugger output and the next value is tried.
void DeleteKeyValues(HKEY key);

struct ShortcutStep {
    enum Kind { RemoveFile, RemoveFolder } kind;
    std::wstring path;
};

// The deletions of RemoveShortcuts in their order. `programsFolder` is the
// all-users Start-menu programs folder and `desktopFolder` the all-users
// desktop, both without a trailing separator; an empty one drops the steps in
// that folder.
std::vector<ShortcutStep> ShortcutSteps(const UninstallConfig& config, const std::wstring& programsFolder,
                                        const std::wstring& desktopFolder);

void RemoveShortcuts(const UninstallConfig& config);

}  // namespace uninstall
