// The device report's text, built from values only: what the report found
// out about the machine and the caller's info. No Windows, WMI or HTTP calls.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

namespace stats {

// Sent as "Extra_Err_Msg" when SystemInfoKeys.xml is not there.
constexpr char kMissingSystemInfoKeysMessage[] =
    "ERR : something wrong with SystemInfoKeys.xml or no such files!";

// What one device report found. Narrow texts are GBK.
struct DeviceFacts {
    bool systemInfoKeysMissing = false;
    Json::Value hardware{Json::objectValue};  // the members of the hardware categories read
    std::string machId;
    Json::Value software{Json::objectValue};  // one member per software category: its array, or null
    std::string osText;
    std::string macList;
    std::string ipList;
    std::string dateText;
};

// "{" + the report's members + the caller's info + "}": "Client_Info" (the
// hardware object with "Module" "pt_hardware" and "MachId", the software
// object with "Module" "pt_software", the OS object with "Module" "pt_os"
// and "Windows_Code"), "Data_Date", "Extra_Err_Msg" when the file was
// missing, "IP" and "Mac_Address", written by WriteMembers.
std::wstring BuildDeviceReportText(const DeviceFacts& facts, std::wstring_view info);

}  // namespace stats
