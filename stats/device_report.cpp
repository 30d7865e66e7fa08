// The device report (SubmitEventInst with code "0"): hardware categories
// switched on in SystemInfoKeys.xml, the installed software of its eleven
// categories, the OS code and the adapter addresses, as one "info=" body
// posted through section SubmitDeviceInfo.
#include <winsock2.h>  // before windows.h, for the adapter list
#include <windows.h>

#include <io.h>

#include <ctime>
#include <cwchar>

#include "base/text.h"
#include "machine/hardware_readers.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"
#include "machine/system_info_keys.h"
#include "stats/data_statistics_imp.h"
#include "stats/device_report.h"
#include "stats/record_text.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "stats/wmi_session.h"

namespace {

constexpr wchar_t kDeviceSection[] = L"SubmitDeviceInfo";

int ReadMonitorsInto(machine::WmiConnection& connection, Json::Value& target) {
    return machine::ReadMonitors(target, connection);
}

int ReadNetworkAdaptersInto(machine::WmiConnection&, Json::Value& target) {
    return machine::CollectNetworkAdapters(target);
}

struct HardwareCategory {
    const char* element;  // under pt_hardware
    int (*reader)(machine::WmiConnection& connection, Json::Value& target);
};

// In the order the report treats them.
const HardwareCategory kHardwareCategories[] = {
    {"CPU_INFO", machine::ReadProcessors},   {"DISK_INFO", machine::ReadDisks},
    {"Memory", machine::ReadMemory},         {"Monitor", ReadMonitorsInto},
    {"Video_Card", machine::ReadVideoCards}, {"Netword_Adapter", ReadNetworkAdaptersInto},
    {"SOUND_DEVICE", machine::ReadSoundDevices},
};

}  // namespace

namespace stats {

std::string CurrentDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (::localtime_s(&local, &now) != 0) return {};
    wchar_t text[128];
    if (std::wcsftime(text, 128, L"%Y-%m-%d %H:%M:%S", &local) == 0) return {};
    return base::ToAnsi(text);
}

}  // namespace stats

int CDataStatisticsImp::SubmitDeviceReport(const std::wstring& info) {
    // Forced: the report connects even when an earlier flow set WMI up.
    const stats::WmiSession wmi(wmiConnection, machine::WmiConnectMode::Force);
    stats::ReadKeywordLists(serverListPath, kDeviceSection, inputKeywords, submitKeywords);
    if (!stats::AllKeywordsOccurIn(inputKeywords, info)) return stats::kDeviceInputMissing;

    std::string body;
    const int built = BuildDeviceReport(info, body);
    if (built != stats::kDone) return built;

    stats::ReadSubmitUrls(serverListPath, kDeviceSection, submitUrls);
    return PostToServers(body);
}

int CDataStatisticsImp::BuildDeviceReport(const std::wstring& info, std::string& body) {
    const std::optional<std::wstring> directory = stats::ProgramDirectory();
    if (!directory) return stats::kNoProgramDirectory;
    systemInfoKeysPath = *directory + stats::kSystemInfoKeysFileName;

    Json::Value report(Json::objectValue);
    // Without the file every category below finds nothing; the report still goes.
    if (::_waccess(systemInfoKeysPath.c_str(), 0) != 0) {
        report["Extra_Err_Msg"] = stats::kMissingSystemInfoKeysMessage;
    }

    // Kept between the reports of this object: a category read by an earlier
    // report stays until it is read again.
    hardwareModule["Module"] = "pt_hardware";
    for (const HardwareCategory& category : kHardwareCategories) {
        ReadHardwareCategory(category.element, category.reader);
    }
    machine::ComputeMachId(hardwareModule);

    Json::Value software(Json::objectValue);
    software["Module"] = "pt_software";
    for (std::size_t i = 0; i < machine::kSoftwareCategoryCount; ++i) {
        Json::Value found;  // stays null when the category cannot be read
        machine::DetectSoftwareCategory(installedPrograms, softwareSets[i], systemInfoKeysPath,
                                        machine::kSoftwareCategories[i], found);
        software[machine::kSoftwareCategories[i]] = found;
    }

    Json::Value os(Json::objectValue);
    os["Module"] = "pt_os";
    machine::GetOsCode(osText);
    os["Windows_Code"] = osText;

    CollectAdapterLists();
    report["Data_Date"] = stats::CurrentDateText();
    report["Mac_Address"] = macList;
    report["IP"] = ipList;

    Json::Value& clientInfo = report["Client_Info"] = Json::Value(Json::arrayValue);
    clientInfo.append(hardwareModule);
    clientInfo.append(software);
    clientInfo.append(os);

    const std::wstring reportText = stats::EventRecordText(stats::WriteMembers(report), info);
    if (!stats::AllKeywordsOccurIn(submitKeywords, reportText)) return stats::kDeviceSubmitMissing;
    body = stats::ReportBody(reportText);
    return stats::kDone;
}

bool CDataStatisticsImp::ReadHardwareCategory(const char* element, HardwareReader reader) {
    tinyxml2::XMLDocument document;
    if (!machine::LoadSystemInfoKeys(systemInfoKeysPath, document)) return false;
    const tinyxml2::XMLElement* category = machine::FindCategoryElement(document, "pt_hardware", element);
    if (category == nullptr || machine::AttributeText(*category, "SubmitType") != L"Yes") return false;
    reader(wmiConnection, hardwareModule);
    return true;
}
