#include "stats/device_report_text.h"

#include "stats/record_text.h"

namespace stats {

std::wstring BuildDeviceReportText(const DeviceFacts& facts, std::wstring_view info) {
    Json::Value hardware = facts.hardware;
    hardware["Module"] = "pt_hardware";
    hardware["MachId"] = facts.machId;

    Json::Value software = facts.software;
    software["Module"] = "pt_software";

    Json::Value os(Json::objectValue);
    os["Module"] = "pt_os";
    os["Windows_Code"] = facts.osText;

    Json::Value report(Json::objectValue);
    if (facts.systemInfoKeysMissing) report["Extra_Err_Msg"] = kMissingSystemInfoKeysMessage;
    report["Data_Date"] = facts.dateText;
    report["Mac_Address"] = facts.macList;
    report["IP"] = facts.ipList;
    Json::Value& clientInfo = report["Client_Info"] = Json::Value(Json::arrayValue);
    clientInfo.append(std::move(hardware));
    clientInfo.append(std::move(software));
    clientInfo.append(std::move(os));
    return EventRecordText(WriteMembers(report), info);
}

}  // namespace stats
