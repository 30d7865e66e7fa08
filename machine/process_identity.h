// What the search and the closing read of another process: its start time
// (which, with its id, names it for good), its executable, its session and
// account, its file description.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/unique_handle.h"

namespace machine {

// The creation time of the process as one number; 0 when it cannot be read.
std::uint64_t ProcessStartTime(HANDLE process);

// The process `processId` opened with `access` (plus the right to read its
// start time), only if it is still the one that started at `startTime`.
base::unique_handle OpenSameProcess(DWORD processId, std::uint64_t startTime, DWORD access);

// The full path of the process's executable; empty when it cannot be read.
std::wstring ProcessImagePath(HANDLE process);

// Whether the process runs as LocalSystem, LocalService or NetworkService;
// false when its account cannot be read.
bool RunsAsSystemAccount(HANDLE process);

// The final path of an existing file or folder ("\\?\C:\..."): links and short
// names resolved. `path` itself when it cannot be opened.
std::wstring FinalPathOfName(const std::wstring& path);

// The FileDescription of the file's version resource; empty when it has none.
std::wstring FileDescriptionOf(const std::wstring& path);

}  // namespace machine
