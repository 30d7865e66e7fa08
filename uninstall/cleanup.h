// Removal of the game's registry keys and shortcuts, done by the uninstall
// worker before any file is touched. Every failure is silent; the only trace
// is a debugger line for a registry value that cannot be deleted.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "uninstall/uninstall_config.h"

namespace uninstall {

inline constexpr const wchar_t* kUninstallListKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr const wchar_t* kMakerName = L"Quorvane";
inline constexpr const wchar_t* kMakerKey = L"SoftWare\\Quorvane\\";
inline constexpr const wchar_t* kUninstallShortcutPrefix = L"卸载";
inline constexpr const wchar_t* kShortcutExtension = L".lnk";
constexpr DWORD kValueNameBuffer = 260;

// ---- names from the configuration ------------------------------------------
// installedFileList.txt lies in a folder users may write, and the program runs
// with administrator rights: a name from it is used only when it cannot reach
// outside the folder or key it is meant for.

// `path` with "/" written as "\" and repeated separators as one.
std::wstring NormalizedSeparators(std::wstring_view path);

// A relative path below a folder: not empty, no drive, no root, no "." or ".."
// segment (nor one that Win32 would shorten to one: trailing dots or blanks),
// no ":" (alternate streams), no character a file name may not hold, and no
// reserved device name (con, nul, aux.txt, com1 ...) as a segment.
bool IsConfinedRelativePath(std::wstring_view path);

// A [shortcut] entry: a confined relative path naming a ".lnk" or ".url"
// file (any letter case), such as "Tools\Editor.lnk".
bool IsUsableShortcutEntry(std::wstring_view entry);

// chsName as the Start-menu folder below the maker's folder and as the stem of
// the shortcut names: a confined relative path.
bool IsUsableShortcutFolderName(std::wstring_view chsName);

// enName as a registry key name below the uninstall list and the maker key:
// one key name (no "\", not "." or "..", not empty).
bool IsUsableRegistryKeyName(std::wstring_view enName);

// ---- the clean-up ------------------------------------------------------------

// The clean-up around the walk of the files. Before it: the maker's key, then
// the shortcuts. After it: the game's entry in the list of installed
// programs, so that an uninstall cut short can still be found there and run
// again.
void CleanUpBeforeWalk(const UninstallConfig& config);
void CleanUpAfterWalk(const UninstallConfig& config);

// The game's keys below the uninstall list key and the maker key of
// HKEY_LOCAL_MACHINE (32-bit view for a 32-bit build: no view flag). A key
// that still has subkeys stays, emptied of its values; the maker key itself
// is never removed. Nothing is touched unless `enName` is one key name.
void RemoveRegistryEntries(const std::wstring& enName);
void RemoveUninstallListEntry(const std::wstring& enName);  // below the uninstall list key
void RemoveMakerEntry(const std::wstring& enName);          // below the maker key

// Deletes every value of `key`; a failure writes its code and a line feed to
// the debugger output and the next value is tried.
void DeleteKeyValues(HKEY key);

// One deletion of RemoveShortcuts: the entry `relative` ("\"-separated
// parts, such as "Quorvane\Game\Game.lnk") below the all-users folder
// `folder`. It is reached from that folder one part at a time, each by its
// bare name and none through a link, so a part that was replaced by a link
// leaves the step undone rather than leading elsewhere.
struct ShortcutStep {
    enum Kind { RemoveFile, RemoveFolder } kind;
    std::wstring folder;
    std::wstring relative;
};

// The deletions of RemoveShortcuts in their order. `programsFolder` is the
// all-users Start-menu programs folder and `desktopFolder` the all-users
// desktop, both without a trailing separator; an empty one drops the steps in
// that folder. An unusable [shortcut] entry is dropped; an unusable chsName
// drops every step below the Start-menu folder and the desktop shortcut named
// after it.
std::vector<ShortcutStep> ShortcutSteps(const UninstallConfig& config, const std::wstring& programsFolder,
                                        const std::wstring& desktopFolder);

// Carries out ShortcutSteps for the all-users folders of this system. A
// shortcut is deleted, and the emptied Start-menu folder removed, only when
// every part on the way and the entry itself are what their names say: a
// link anywhere is left alone, with whatever it leads to.
void RemoveShortcuts(const UninstallConfig& config);

}  // namespace uninstall
