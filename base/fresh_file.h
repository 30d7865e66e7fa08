// A file written into a folder that others may write to (the temporary
// folder, the local application-data folder) while the program runs with
// administrator rights. Whatever lies at the name beforehand may be a link
// planted to aim the write at someone else's file, so it is removed as what
// it is — a link as the link itself — and the file is then created anew,
// never opened through what was there.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace base {

// Removes what lies at `path` and creates a new, empty file there, open for
// writing and shared with nobody. Invalid when something stays at the name:
// a real folder, a name held open by another program, or a name that leads
// somewhere else than itself (a link the system follows even when asked not
// to, which removing would take its target with it).
unique_hfile CreateFreshFile(const std::wstring& path);

// Creates a new file at `path`, open for writing and shared with nobody;
// invalid when anything lies at the name already, a link included (it is
// never followed). Uses no heap memory, so a crash filter may call it.
unique_hfile CreateNewFile(const wchar_t* path);

// Writes `size` bytes in pieces of at most `pieceSize` bytes, then flushes
// them to the file. False when any write or the flush fails.
bool WriteInPieces(HANDLE file, const void* bytes, size_t size, size_t pieceSize);

}  // namespace base
