// Reading installedFileList.txt through the Windows profile interface.
#pragma once

#include <string>
#include <string_view>

#include "uninstall/uninstall_config.h"

namespace uninstall {

// A list section whose key names take more characters than this (with their
// terminators), or a value longer than this, cannot be read whole.
constexpr unsigned kMaxKeyListChars = 1u << 20;

// Reads every key in order into `config`, storing each value as soon as it is
// read. Values are read whole, however long (a skip entry deep in the game's
// folder is longer than MAX_PATH). Returns false at the first required key
// (chsName, enName, Gameid, surveytoken, surveyurl) that is missing or empty,
// at a value longer than kMaxKeyListChars, and when [SkipDir] or [SkipFile]
// cannot be read whole (protecting only part of what they name would be worse
// than removing nothing); what was read before stays in `config`. Shows
// nothing: the caller reports the failure.
bool ReadUninstallConfig(const std::wstring& configPath, const std::wstring& installDir, UninstallConfig& config);

// A configured [SkipDir] or [SkipFile] value in the one form the walk can
// build: "/" read as "\", empty segments (repeated, leading and trailing
// separators) and leading "." segments dropped. False for a value that can
// never name anything below the installation directory (a ".." segment, or
// nothing left), which is then ignored.
bool NormalizeSkipValue(std::wstring_view value, std::wstring& normalized);

// The skip-list entry for a configured value: installDir + "\" + the
// normalized value, A-Z lower-cased. False when the value is ignored.
bool SkipListEntry(const std::wstring& installDir, std::wstring_view value, std::wstring& entry);

// The "totalnum" rule: leading white space and one sign, then decimal digits
// up to the first other character; no digits give 0. Saturates instead of
// overflowing.
long long ParseTotalNum(std::wstring_view text);

}  // namespace uninstall
