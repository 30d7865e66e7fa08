// Paths of the running program and of the system folder.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// Full path of a loaded module (the executable for nullptr); empty on failure.
std::wstring ModuleFileName(HMODULE module = nullptr);

// The System32 folder (its 32-bit view for a 32-bit program), no trailing "\".
std::wstring SystemDirectory();

}  // namespace base
