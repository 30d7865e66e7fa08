#include <winsock2.h>  // before windows.h, for the adapter list
#include <windows.h>

#include "stats/device_report.h"

#include <io.h>

#include <ctime>
#include <cwchar>

#include <tinyxml2.h>

#include "base/text.h"
#include "machine/hardware_flags.h"
#include "machine/hardware_readers.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"
#include "machine/software_detection.h"
#include "machine/system_info_keys.h"
#include "stats/device_report_text.h"
#include "stats/hardware_reading.h"
#include "stats/machine_facts.h"
#include "stats/record_text.h"
#include "stats/result_codes.h"
#include "stats/submission.h"
#include "stats/submit_config.h"

namespace stats {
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

DeviceFacts CollectDeviceFacts(machine::WmiConnection& connection, const std::wstring& systemInfoKeysPath,
                               const machine::CInstalledProgramList& installedPrograms, Json::Value& keptHardware) {
    DeviceFacts facts;
    // Without the file every category below finds nothing; the report still goes.
    facts.systemInfoKeysMissing = ::_waccess(systemInfoKeysPath.c_str(), 0) != 0;

    // Read once for the seven hardware categories; a file that cannot be
    // read or parsed enables none of them.
    tinyxml2::XMLDocument systemInfoKeys;
    if (machine::LoadSystemInfoKeys(systemInfoKeysPath, systemInfoKeys)) {
        for (const HardwareCategory& category : kHardwareCategories) {
            if (machine::IsHardwareCategoryEnabled(systemInfoKeys, category.element)) {
                category.reader(connection, keptHardware);
            }
        }
    }
    facts.hardware = keptHardware;
    machine::ComputeMachId(facts.machId);

    for (const char* category : machine::kSoftwareCategories) {
        machine::ProgramVersions workingSet;
        Json::Value found;  // stays null when the category cannot be read
        machine::DetectSoftwareCategory(installedPrograms, workingSet, systemInfoKeysPath, category, found);
        facts.software[category] = std::move(found);
    }

    machine::GetOsCode(facts.osText);
    AdapterLists adapters = CollectAdapterLists();
    facts.macList = std::move(adapters.macList);
    facts.ipList = std::move(adapters.ipList);
    facts.dateText = CurrentDateText();
    return facts;
}

}  // namespace

std::string CurrentDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (::localtime_s(&local, &now) != 0) return {};
    wchar_t text[128];
    if (std::wcsftime(text, 128, L"%Y-%m-%d %H:%M:%S", &local) == 0) return {};
    return base::ToAnsi(text);
}

int SubmitDeviceReport(std::wstring_view info, const std::wstring& serverListPath,
                       const machine::CInstalledProgramList& installedPrograms, Json::Value& keptHardware) {
    // The report reads every hardware category afresh.
    HardwareReading hardware(machine::kAllHardwareFlags, WmiRefresh::Always);
    DeviceFacts facts;
    Submission report;
    report.section = kDeviceSection;
    report.info = info;
    report.inputMissing = kDeviceInputMissing;
    report.submitMissing = kDeviceSubmitMissing;
    report.readFacts = [&](machine::WmiConnection& connection) {
        const std::optional<std::wstring> directory = ProgramDirectory();
        if (!directory) return static_cast<int>(kNoProgramDirectory);
        facts = CollectDeviceFacts(connection, *directory + kSystemInfoKeysFileName, installedPrograms, keptHardware);
        return static_cast<int>(kDone);
    };
    report.buildBody = [&](const SubmitSection& section) -> std::optional<std::string> {
        const std::wstring reportText = BuildDeviceReportText(facts, info);
        if (!AllKeywordsOccurIn(section.submitKeywords, reportText)) return std::nullopt;
        return ReportBody(reportText);
    };
    return SubmitToServers(serverListPath, hardware, report);
}

}  // namespace stats
