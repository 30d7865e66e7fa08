// The decisions of the search for programs in the way of a folder, as pure
// functions: which paths lie inside the folder, which processes are never
// listed, how a program is named, and how the findings of the two searches
// (the handle list and the Restart Manager) come together.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

// A process that stands in the way of removing a folder.
struct ProgramInTheWay {
    DWORD processId = 0;
    std::uint64_t startTime = 0;  // the process's creation time: a reused id names another process
    std::wstring name;            // its file description, else its file name
    std::wstring imagePath;       // its executable; only its file name when the full path could not be read
    bool runsFromFolder = false;  // its executable lies inside the folder
    bool holdsFile = false;       // it holds a file or folder inside the folder open
};

// Whether `path` is `folder` or lies below it. Both are full paths as the
// file system gives them ("\\?\C:\..." or "C:\..."); the "\\?\" prefix and
// letter case aside, the folder must match whole components ("C:\Game" does
// not contain "C:\Games\x").
bool IsPathInsideFolder(const std::wstring& path, const std::wstring& folder);

// The last component of a path ("game.exe" for "C:\Game\game.exe").
std::wstring FileNameOf(const std::wstring& path);

// What the player sees for a program: its file description, trimmed, when it
// has one; else the file name of its executable.
std::wstring ProgramName(const std::wstring& fileDescription, const std::wstring& imagePath);

// What the search knows of a process when it decides whether to list it.
struct ProcessFacts {
    DWORD processId = 0;
    DWORD sessionId = 0;
    bool systemAccount = false;  // it runs as LocalSystem, LocalService or NetworkService
};

// What the search knows of the uninstaller that runs it. The program a player
// starts is not the one that runs the search: it copies itself out of the
// game folder, starts the copy and ends. The copy is this process; the first
// one is its parent, which may not have ended yet.
struct SearchingProcess {
    DWORD processId = 0;
    DWORD parentId = 0;  // 0 when the parent is not the first uninstaller (or is gone)
    // The desktop's shell (the process behind the shell window), 0 when none.
    // A folder window of it holds the folder open only to watch it, which
    // does not keep a file from being deleted; and closing it would post
    // WM_CLOSE to the desktop and the taskbar (the desktop asks to shut
    // down), ending it would take the desktop away.
    DWORD shellId = 0;
};

// Whether a process may be listed at all: never the uninstaller itself or its
// first process, nor the desktop's shell, nor a process of the system
// (session 0 or a system account).
bool MayBeListed(const ProcessFacts& process, const SearchingProcess& self);

// Whether the parent of the searching process is the first uninstaller: its
// executable is named like ours and it started no later than we did (an id
// the system gave again to a later process is not our parent).
bool ParentIsFirstUninstaller(const std::wstring& parentImage, const std::wstring& ownImage,
                              std::uint64_t parentStartTime, std::uint64_t ownStartTime);

// Adds `found` to `programs`: a process already listed (same id and start
// time) takes over what the new finding knows; another is appended.
void MergeProgram(std::vector<ProgramInTheWay>& programs, const ProgramInTheWay& found);

}  // namespace machine
