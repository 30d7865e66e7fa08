// Removal of the installed files: the walk of the installation directory
// that counts the files, then deletes every file and empties every directory
// the skip lists do not protect, reporting each file reached as a percentage.
//
// A directory junction or symbolic link below the installation directory is
// never entered: the link itself is removed and its target left alone, since
// following it would delete files far outside the game.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "uninstall/engine_interfaces.h"

namespace uninstall {

// Full paths, A-Z lower-cased; membership is exact equality.
using SkipSet = std::unordered_set<std::wstring>;

// Search patterns (directory + "\*.*") longer than this are treated as a
// search that cannot be opened.
constexpr size_t kMaxSearchPattern = 259;

enum class EntryKind { Self, File, Directory, Link };

// What the walk does with a search result: "." and ".." are Self; a
// directory carrying FILE_ATTRIBUTE_REPARSE_POINT (junction, symbolic link)
// is a Link, never entered.
EntryKind ClassifyEntry(const WIN32_FIND_DATAW& entry);

// counter * 100 / totalFiles in floating point, truncated; 0 for no files.
int ProgressPercent(int counter, int totalFiles);
std::wstring PercentText(int percent);  // 37 -> "37%"

// "<name after the last \ or />,<system message>" for event "12990201".
std::wstring FileNotDeletedText(std::wstring_view path, std::wstring_view systemMessage);

// The system's message for an error code (FormatMessageW, user default
// language); empty when the system has none.
std::wstring SystemMessage(DWORD error);

// Files at any depth below `directory`; skip lists play no part.
int CountFiles(const std::wstring& directory);

struct RemovalSinks {
    int totalFiles = 0;
    IUninstallProgress& progress;
    IUninstallReporter& reporter;
};

// Deletes what it may below `directory`, then the directory itself.
// `counter` counts the files reached; each reached file (deleted, skipped or
// undeletable) is reported with the percentage taken before the counter moves.
// Paths below `directory` are lower-cased (A-Z) for the skip tests and the
// failure report; the file system gets the names as it listed them.
void RemoveTree(const std::wstring& directory, int& counter, const SkipSet& skipDirs, const SkipSet& skipFiles,
                const RemovalSinks& sinks);

}  // namespace uninstall
