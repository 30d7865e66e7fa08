// The device report (SubmitEventInst with code "0"): the hardware categories
// switched on in SystemInfoKeys.xml, the installed software of its eleven
// categories, the OS code and the adapter addresses, posted as one "info="
// body through section SubmitDeviceInfo. The facts are read here; the text
// is built by stats/device_report_text.h.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

#include "machine/installed_programs.h"

namespace stats {

constexpr wchar_t kSystemInfoKeysFileName[] = L"SystemInfoKeys.xml";

// Local time as "%Y-%m-%d %H:%M:%S" in the ANSI code page; empty when the
// time cannot be converted or formatted.
std::string CurrentDateText();

// The report's flow, once the path rule has found `serverListPath`: a WMI
// connection of its own (forced, so it connects even when an earlier flow set
// WMI up), the section's keyword checks, the facts and the posts. The
// categories read go into `keptHardware`, which keeps them for later reports.
// kDeviceInputMissing, kNoProgramDirectory, kDeviceSubmitMissing, or the
// result of the posts.
int SubmitDeviceReport(std::wstring_view info, const std::wstring& serverListPath,
                       const machine::CInstalledProgramList& installedPrograms, Json::Value& keptHardware);

}  // namespace stats
