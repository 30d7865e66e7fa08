// One event, synchronously: configuration, keyword checks, the record, and
// the posts to each configured server until one accepts it.
#include <winsock2.h>  // before windows.h, for the adapter list
#include <windows.h>

#include <chrono>
#include <mutex>

#include "machine/hardware_cache.h"
#include "machine/hardware_readers.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"
#include "machine/wmi_connection.h"
#include "net/http_request.h"
#include "stats/data_statistics_imp.h"
#include "stats/record_text.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "stats/wmi_session.h"

namespace {

constexpr long kPostTimeoutSeconds = 3;  // connect and total, for each server

const wchar_t* SectionName(int section) {
    static const wchar_t* const kNames[] = {L"SubmitEventInst", L"SubmitEventUpdt",
                                            L"SubmitEventDownload"};
    return kNames[section];
}

bool IsDeviceReportCode(const std::wstring& code) {
    return ::CompareStringW(::GetThreadLocale(), 0, code.c_str(), -1, L"0", -1) == CSTR_EQUAL;
}

std::string JoinWithSemicolons(const std::vector<std::string>& items) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += ';';
        joined += items[i];
    }
    return joined;
}

// The processor, memory and video-card readers fill process-wide caches
// through a WMI connection of their flow; a flow whose set-up finds WMI
// "already set up" connects nothing and its readers answer from the caches.
// So flows take turns from the set-up to the end of the record: those that
// read hardware facts, and any that may be the one to set WMI up. The first
// set-up of the process may come from a flow that reads nothing (a file
// report); a flow asking for facts not yet cached therefore connects anew.
constexpr int kHardwareFlagBits = stats::kHardwareProcessors | stats::kHardwareMemory | stats::kHardwareVideoCards;

// How long a flow waits for its turn. A turn held longer is stuck in WMI;
// the flow then goes without the facts, as when WMI is unavailable.
constexpr auto kHardwareTurnWait = std::chrono::seconds(10);

std::timed_mutex& HardwareReadingTurn() {
    // Never destroyed: a flow stuck in WMI may still hold it when the process exits.
    static std::timed_mutex& turn = *new std::timed_mutex;
    return turn;
}

bool LacksCachedFacts(int flags) {
    return ((flags & stats::kHardwareProcessors) && !machine::CachedProcessors()) ||
           ((flags & stats::kHardwareMemory) && !machine::CachedMemoryModules()) ||
           ((flags & stats::kHardwareVideoCards) && !machine::CachedVideoCards());
}

// The WMI set-up of an event flow, under the hardware turn when the flow
// needs one; no set-up at all when the turn does not come in time.
void SetUpWmiForEvent(machine::WmiConnection& connection, int flags, std::optional<stats::WmiSession>& wmi,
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

int CDataStatisticsImp::SubmitEvent(EventSection section, const wchar_t* codeText,
                                    const wchar_t* infoText, int* hardwareFlags) {
    const std::wstring code = codeText != nullptr ? codeText : L"";
    const std::wstring info = infoText != nullptr ? infoText : L"";
    const int flags = hardwareFlags != nullptr ? *hardwareFlags : 0;

    std::optional<stats::WmiSession> wmi;
    std::unique_lock<std::timed_mutex> hardwareTurn(HardwareReadingTurn(), std::defer_lock);
    if (section == EventSection::Inst) {
        installedPrograms.Scan();
        if (!stats::ResolveServerListPath(serverListPath)) return stats::kNotDone;
        if (IsDeviceReportCode(code)) return SubmitDeviceReport(info);
        SetUpWmiForEvent(wmiConnection, flags, wmi, hardwareTurn);
    } else {
        SetUpWmiForEvent(wmiConnection, flags, wmi, hardwareTurn);
        installedPrograms.Scan();
        if (!stats::ResolveServerListPath(serverListPath)) return stats::kNotDone;
    }

    const wchar_t* sectionName = SectionName(static_cast<int>(section));
    stats::ReadKeywordLists(serverListPath, sectionName, inputKeywords, submitKeywords);
    if (!stats::AllKeywordsOccurIn(inputKeywords, info)) return stats::kEventInputMissing;

    const std::optional<std::string> body = BuildEventRecord(code, info, flags);
    if (hardwareTurn.owns_lock()) hardwareTurn.unlock();
    if (!body) return stats::kEventSubmitMissing;

    stats::ReadSubmitUrls(serverListPath, sectionName, submitUrls);
    return PostToServers(*body);
}

std::wstring CDataStatisticsImp::BuildRecordText(const std::wstring& info, int hardwareFlags,
                                                 std::optional<std::uint64_t> sequence) {
    Json::Value record(Json::objectValue);
    if (hardwareFlags & stats::kHardwareProcessors) machine::ReadProcessors(wmiConnection, record);
    if (hardwareFlags & stats::kHardwareMemory) machine::ReadMemory(wmiConnection, record);
    if (hardwareFlags & stats::kHardwareVideoCards) machine::ReadVideoCards(wmiConnection, record);

    CollectAdapterLists();
    machine::GetOsCode(osText);
    machine::ComputeMachId(record);
    record["Mac"] = macList;
    record["OS"] = osText;
    record["Sessionid"] = sessionId;
    if (sequence) record["Sequence"] = Json::Value(static_cast<Json::UInt64>(*sequence));

    return stats::EventRecordText(stats::WriteMembers(record), info);
}

std::optional<std::string> CDataStatisticsImp::BuildEventRecord(const std::wstring& code,
                                                                const std::wstring& info,
                                                                int hardwareFlags) {
    const std::wstring recordText = BuildRecordText(info, hardwareFlags, std::nullopt);
    if (!stats::AllKeywordsOccurIn(submitKeywords, recordText)) return std::nullopt;
    return stats::EventBody(code, recordText);
}

int CDataStatisticsImp::PostToServers(const std::string& body) {
    for (const std::string& url : submitUrls) {
        if (url.empty()) continue;
        std::string reply;
        net::PostWithTimeouts(url.c_str(), body.c_str(), reply, kPostTimeoutSeconds,
                              kPostTimeoutSeconds);
        if (stats::HasAcceptanceMark(reply)) return stats::kDone;
    }
    return stats::kNotDone;
}

void CDataStatisticsImp::CollectAdapterLists() {
    std::vector<std::string> addresses;
    std::vector<std::string> ips;
    machine::ListAdapterAddresses(addresses, ips);
    macList = JoinWithSemicolons(addresses);
    ipList = JoinWithSemicolons(ips);
}
