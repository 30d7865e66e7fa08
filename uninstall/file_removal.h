// Removal of the installed files: the walk of the installation directory
// that counts the files, then deletes every file and empties every directory
// the skip lists do not protect, reporting each file reached as a percentage.
//
// The walk acts only on what it opened itself (folder_handles.h): it starts
// from the installation directory's handle, lists each folder through its
// handle, opens each entry by its bare name relative to it and deletes through
// the entry's own handle. So a folder renamed and replaced by a link while
// the walk is inside it, or before the walk enters it, cannot lead the walk
// into someone else's files. A link of any kind (a reparse point) is never
// entered: it is removed as the link itself where the system allows. A file
// is deleted only through a handle that names the listed entry itself (its
// file id, and its own path as the file system resolved it): a link to a
// file that the open followed (Wine cannot open a Unix link as itself) names
// its target, and is left and reported instead.
//
// The walk keeps its own stack of open folders instead of recursing, so a
// tree thousands of levels deep costs heap, not the worker's stack. Whatever
// it leaves that it did not mean to leave is reported like a file that could
// not be deleted: a folder it cannot open, list or remove (unless something
// reported or skipped inside keeps it), a link it cannot remove.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "base/unique_handle.h"
#include "uninstall/engine_interfaces.h"

namespace uninstall {

// Full paths, A-Z lower-cased; membership is exact equality.
using SkipSet = std::unordered_set<std::wstring>;

// What a name from a folder listing may be used for. "." and ".." are the
// folder and its parent (Self, passed over). A name that holds "\" or "/"
// (Wine lists such Unix names as they are) or is empty would name something
// else than the entry when opened (Unsafe): it is left and reported.
enum class ListedName { Self, Unsafe, Openable };
ListedName ClassifyListedName(std::wstring_view name);

// The facts of one object: its attributes and file id (0 where unknown).
struct ObjectFacts {
    DWORD attributes = 0;
    ULONGLONG fileId = 0;
};

enum class FolderVerdict { Enter, RemoveAsLink, Leave };

// What the walk does with a folder entry it opened: entered only when the
// listing and the handle both show a folder that is no reparse point and the
// handle names the object that was listed. A handle that is itself a link is
// removed as the link. Anything else is left alone: the entry was replaced
// after it was listed, or the system followed a link while opening it (as
// Wine does for a Unix symbolic link), and the handle then names someone
// else's folder.
FolderVerdict JudgeOpenedFolder(const ObjectFacts& listed, const ObjectFacts& opened);

enum class FileVerdict { Delete, Leave };

// What the walk does with a file entry it opened: deleted through that handle
// only when the handle has the listed file id (where the listing gives one)
// and its path names the listed entry in its own folder (`namesItself`, see
// NamesListedEntry). Otherwise the entry was replaced after it was listed, or
// the open followed a link, and the handle is someone else's file.
FileVerdict JudgeOpenedFile(const ObjectFacts& listed, ULONGLONG openedFileId, bool namesItself);

// Whether `openedName`, a handle's path as the file system gives it, is
// `folderName` (its folder's, given the same way) + "\\" + `listedName`.
// Wine gives paths with trailing dots and blanks dropped from their parts
// (the name "Data.\\a." as "Data\\a"), so paths are compared without them:
// an entry whose path differs from the listed one only so is the listed one
// or lies beside it in the game's own folder.
bool NamesListedEntry(std::wstring_view folderName, std::wstring_view listedName, std::wstring_view openedName);

// The error reported for an entry left because its handle was not the
// listed entry.
constexpr DWORD kNotTheListedEntry = ERROR_CANT_ACCESS_FILE;

// The installation's own uninstaller and configuration ("uninst.exe",
// "installedFileList.txt", in any letter case, in the installation folder
// itself) go after everything else: an uninstall cut short can then be
// started again from the list of programs.
bool GoesLast(std::wstring_view listedName);

enum class FailedDeletion { RetryAfterClearingAttributes, Report, Forget };

// After a file could not be deleted: the read-only retry follows only a first
// failure of access denied (a sharing violation leaves the attributes as they
// are); a file that vanished meanwhile is not reported.
FailedDeletion JudgeFailedDeletion(DWORD error, bool firstAttempt);

// counter * 100 / totalFiles in floating point, truncated; 0 for no files.
int ProgressPercent(int counter, int totalFiles);
std::wstring PercentText(int percent);  // 37 -> "37%"

// "<name after the last \ or />,<system message>" for event "12990201".
std::wstring FileNotDeletedText(std::wstring_view path, std::wstring_view systemMessage);

// The system's message for an error code (FormatMessageW, user default
// language); empty when the system has none.
std::wstring SystemMessage(DWORD error);

// Files at any depth below the folder (a handle from OpenFolderNoFollow), as
// the walk will reach them: entries with unsafe names count as files, links
// are not entered. Skip lists play no part. 0 for an invalid handle.
int CountFiles(HANDLE folder);

struct RemovalSinks {
    int totalFiles = 0;
    IUninstallProgress& progress;
    IUninstallReporter& reporter;
};

// Deletes what it may below `folder` (a handle from OpenFolderNoFollow), then
// the folder itself, opened again relative to that handle; the handle is
// closed on return, and the folder's name goes at the latest then. An
// invalid handle removes nothing. The folder's own uninst.exe and
// installedFileList.txt go last (GoesLast). `directory` is the folder's path as
// given: paths below it are built as directory + "\" + listed name and
// lower-cased (A-Z) for the skip tests and the failure reports, and are never
// handed to the system. `counter` counts the files reached; each reached file
// (deleted, skipped or undeletable) is reported with the percentage taken
// before the counter moves.
void RemoveTree(base::unique_hfile folder, const std::wstring& directory, int& counter, const SkipSet& skipDirs,
                const SkipSet& skipFiles, const RemovalSinks& sinks);

}  // namespace uninstall
