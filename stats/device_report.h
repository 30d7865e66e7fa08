// The device report's own pieces that tests and the benchmark look at.
#pragma once

#include <string>

namespace stats {

constexpr wchar_t kSystemInfoKeysFileName[] = L"SystemInfoKeys.xml";

// Sent as "Extra_Err_Msg" when SystemInfoKeys.xml is not there.
constexpr char kMissingSystemInfoKeysMessage[] =
    "ERR : something wrong with SystemInfoKeys.xml or no such files!";

// Local time as "%Y-%m-%d %H:%M:%S" in the ANSI code page; empty when the
// time cannot be converted or formatted.
std::string CurrentDateText();

}  // namespace stats
