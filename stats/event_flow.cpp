#include "stats/event_flow.h"

#include <windows.h>

#include <chrono>
#include <mutex>
#include <optional>

#include "machine/hardware_cache.h"
#include "machine/installed_programs.h"
#include "machine/wmi_connection.h"
#include "stats/data_statistics.h"
#include "stats/device_report.h"
#include "stats/event_record.h"
#include "stats/machine_facts.h"
#include "stats/result_codes.h"
#include "stats/server_post.h"
#include "stats/submit_config.h"
#include "stats/wmi_session.h"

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

// The processor, memory and video-card readers fill process-wide caches
// through a WMI connection of their flow; a flow whose set-up finds WMI
// "already set up" connects nothing and its readers answer from the caches.
// So flows take turns from the set-up to the end of the facts: those that
// read hardware facts, and any that may be the one to set WMI up. The first
// set-up of the process may come from a flow that reads nothing (a file
// report); a flow asking for facts not yet cached therefore connects anew.
constexpr int kHardwareFlagBits = kHardwareProcessors | kHardwareMemory | kHardwareVideoCards;

// How long a flow waits for its turn. A turn held longer is stuck in WMI;
// the flow then goes without the facts, as when WMI is unavailable.
constexpr auto kHardwareTurnWait = std::chrono::seconds(10);

std::timed_mutex& HardwareReadingTurn() {
    // Never destroyed: a flow stuck in WMI may still hold it when the process exits.
    static std::timed_mutex& turn = *new std::timed_mutex;
    return turn;
}

bool LacksCachedFacts(int flags) {
    return ((flags & kHardwareProcessors) && !machine::CachedProcessors()) ||
           ((flags & kHardwareMemory) && !machine::CachedMemoryModules()) ||
           ((flags & kHardwareVideoCards) && !machine::CachedVideoCards());
}

// The WMI set-up of an event flow, under the hardware turn when the flow
// needs one; no set-up at all when the turn does not come in time.
void SetUpWmiForEvent(machine::WmiConnection& connection, int flags, std::optional<WmiSession>& wmi,
                      std::unique_lock<std::timed_mutex>& hardwareTurn) {
    if ((flags & kHardwareFlagBits) == 0 && machine::IsWmiReady()) {
        wmi.emplace(connection, machine::WmiConnectMode::IfNotSetUp);  // finds it set up: does nothing
        return;
    }
    if (!hardwareTurn.try_lock_for(kHardwareTurnWait)) return;
    wmi.emplace(connection, LacksCachedFacts(flags) ? machine::WmiConnectMode::Force
                                                    : machine::WmiConnectMode::IfNotSetUp);
}

}  // namespace

int SubmitEvent(EventSection section, const std::wstring& code, const std::wstring& info, int hardwareFlags,
                ServiceState& state) {
    // Declared in this order so that the turn is given back before WMI is
    // closed, and the connection outlives its session.
    machine::WmiConnection connection;
    std::optional<WmiSession> wmi;
    std::unique_lock<std::timed_mutex> hardwareTurn(HardwareReadingTurn(), std::defer_lock);
    machine::CInstalledProgramList installedPrograms;
    if (section == EventSection::Inst) {
        installedPrograms.Scan();
        if (!ResolveServerListPath(state.serverListPath)) return kNotDone;
        if (IsDeviceReportCode(code)) {
            return SubmitDeviceReport(info, state.serverListPath, installedPrograms, state.deviceHardware);
        }
        SetUpWmiForEvent(connection, hardwareFlags, wmi, hardwareTurn);
    } else {
        SetUpWmiForEvent(connection, hardwareFlags, wmi, hardwareTurn);
        installedPrograms.Scan();
        if (!ResolveServerListPath(state.serverListPath)) return kNotDone;
    }

    const SubmitSection config = ReadSubmitSection(state.serverListPath, SectionName(section));
    if (!AllKeywordsOccurIn(config.inputKeywords, info)) return kEventInputMissing;

    const MachineFacts facts = CollectMachineFacts(connection, hardwareFlags);
    if (hardwareTurn.owns_lock()) hardwareTurn.unlock();

    const std::wstring recordText = BuildRecordText(facts, hardwareFlags, state.sessionId, info);
    const std::optional<std::string> body = BuildEventRecord(code, recordText, config.submitKeywords);
    if (!body) return kEventSubmitMissing;
    return PostToServers(config.urls, *body);
}

}  // namespace stats
