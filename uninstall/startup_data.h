// The statistics library's configuration files, carried as resources of the
// executable and written into the temporary directory at start-up.
#pragma once

#include <windows.h>

#include <string>

namespace uninstall {

inline constexpr const wchar_t* kStatisticsResourceType = L"STATISCNF";
constexpr UINT kServerListResourceId = 105;
constexpr UINT kSystemInfoKeysResourceId = 104;
constexpr size_t kExtractPieceSize = 2048;

// The value of TEMP (at most 259 characters); when TEMP is unset or longer,
// the system's temporary folder (GetTempPathW) without its trailing
// separator. Empty only when the system knows no temporary folder either.
std::wstring TempDirectory();

// Writes resource `id` of `type` in `module` to `path` in pieces of at most
// kExtractPieceSize bytes, into a file created new after whatever lay at the
// name was removed (a link as the link). False when the type or path is
// missing, the resource cannot be found or loaded, something stays at the
// name, or any write or the final flush fails.
bool ExtractResourceToFile(HMODULE module, UINT id, const wchar_t* type, const std::wstring& path);

}  // namespace uninstall
