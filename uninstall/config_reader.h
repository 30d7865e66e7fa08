// Reading installedFileList.txt through the Windows profile interface.
#pragma once

#include <string>
#include <string_view>

#include "uninstall/uninstall_config.h"

namespace uninstall {

// Profile values are read into buffers of this many characters, so a value
// keeps at most one character less.
constexpr unsigned kProfileValueBuffer = 260;

// Reads every key in order into `config`, storing each value as soon as it is
// read. Returns false at the first required key (chsName, enName, Gameid,
// surveytoken, surveyurl) that is missing or empty; what was read before it
// stays in `config`. Shows nothing: the caller reports the failure.
bool ReadUninstallConfig(const std::wstring& configPath, const std::wstring& installDir, UninstallConfig& config);

// The "totalnum" rule: leading white space and one sign, then decimal digits
// up to the first other character; no digits give 0. Saturates instead of
// overflowing.
long long ParseTotalNum(std::wstring_view text);

}  // namespace uninstall
