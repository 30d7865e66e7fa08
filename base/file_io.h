// Whole files, resource bytes and special folders: the few ways the program and
// its tools read and write what lies outside memory.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The whole content of a file (opened for reading, sharing reads and writes);
// false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

// The rest of a file already open for reading, up to its end; false when a
// read fails. For callers that must read through the very handle they hold.
bool ReadOpenFile(HANDLE file, std::string& bytes);

// Replaces a file's content with `bytes` (created when missing); false unless
// every byte was written.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

// The bytes of a resource, valid while the module stays loaded; nullopt when it
// is missing or cannot be loaded (an empty resource gives an empty view).
std::optional<std::string_view> ResourceBytes(HMODULE module, const wchar_t* type, UINT id);

// A shell folder (a CSIDL_ value), created when `create` asks for it; empty
// when the system cannot name it.
std::wstring SpecialFolderPath(int csidl, bool create);

}  // namespace base
