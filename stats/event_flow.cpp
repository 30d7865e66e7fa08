#include "stats/event_flow.h"

#include <windows.h>

#include <optional>

#include "machine/installed_programs.h"
#include "stats/device_report.h"
#include "stats/event_record.h"
#include "stats/hardware_reading.h"
#include "stats/machine_facts.h"
#include "stats/result_codes.h"
#include "stats/submission.h"
#include "stats/submit_config.h"

namespace stats {
namespace {

const wchar_t* SectionName(EventSection section) {
    switch (section) {
    case EventSection::Inst: return L"SubmitEventInst";
    case EventSection::Updt: return L"SubmitEventUpdt";
    case EventSection::Download: return L"SubmitEventDownload";
    }
    return L"";
}

bool IsDeviceReportCode(const std::wstring& code) {
    return ::CompareStringW(::GetThreadLocale(), 0, code.c_str(), -1, L"0", -1) == CSTR_EQUAL;
}

// One event's part of the submission: its record from `facts`.
Submission SingleEvent(const wchar_t* section, const std::wstring& code, const std::wstring& info,
                       int hardwareFlags, const std::string& sessionId, MachineFacts& facts) {
    Submission event;
    event.section = section;
    event.info = info;
    event.inputMissing = kEventInputMissing;
    event.submitMissing = kEventSubmitMissing;
    event.readFacts = [&facts, hardwareFlags](machine::WmiConnection& connection) {
        facts = CollectMachineFacts(connection, hardwareFlags);
        return static_cast<int>(kDone);
    };
    event.buildBody = [&facts, &code, &info, &sessionId, hardwareFlags](const SubmitSection& config) {
        const std::wstring recordText = BuildRecordText(facts, hardwareFlags, sessionId, info);
        return BuildEventRecord(code, recordText, config.submitKeywords);
    };
    return event;
}

}  // namespace

int SubmitEvent(EventSection section, const std::wstring& code, const std::wstring& info, int hardwareFlags,
                ServiceState& state) {
    std::optional<HardwareReading> hardware;
    machine::CInstalledProgramList installedPrograms;
    if (section == EventSection::Inst) {
        installedPrograms.Scan();
        if (!ResolveServerListPath(state.serverListPath)) return kNotDone;
        if (IsDeviceReportCode(code)) {
            return SubmitDeviceReport(info, state.serverListPath, installedPrograms, state.deviceHardware);
        }
        hardware.emplace(hardwareFlags, WmiRefresh::WhenFactsUncached);
    } else {
        hardware.emplace(hardwareFlags, WmiRefresh::WhenFactsUncached);
        installedPrograms.Scan();
        if (!ResolveServerListPath(state.serverListPath)) return kNotDone;
    }

    MachineFacts facts;
    return SubmitToServers(state.serverListPath, *hardware,
                           SingleEvent(SectionName(section), code, info, hardwareFlags, state.sessionId, facts));
}

}  // namespace stats
