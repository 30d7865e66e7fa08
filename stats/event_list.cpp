// AddEventDownloadSeveral and SubmitEventDownloadSeveral: events queued one
// by one after the checks of section SubmitEventDownload, then sent together
// as one "data=" list through section SubmitEventDownloadSeveral. Each list
// element is an event record with a "Sequence" number that the object
// counts on across its lists.
#include <winsock2.h>  // before windows.h, for the adapter list
#include <windows.h>

#include <atomic>
#include <optional>
#include <utility>

#include "base/text.h"
#include "stats/data_statistics_imp.h"
#include "stats/event_list.h"
#include "stats/record_text.h"
#include "stats/result_codes.h"
#include "stats/submit_config.h"
#include "stats/wmi_session.h"

namespace {

// Shared by every object of the process, each of which changes it under its
// own queueLock only; atomic, so that objects on different threads cannot
// lose each other's counts.
std::atomic<int> pendingEventCount{0};

constexpr wchar_t kQueueCheckSection[] = L"SubmitEventDownload";
constexpr wchar_t kListSection[] = L"SubmitEventDownloadSeveral";

class QueueLockHolder {
public:
    explicit QueueLockHolder(CRITICAL_SECTION& lock) : lock_(lock) { ::EnterCriticalSection(&lock_); }
    ~QueueLockHolder() { ::LeaveCriticalSection(&lock_); }
    QueueLockHolder(const QueueLockHolder&) = delete;
    QueueLockHolder& operator=(const QueueLockHolder&) = delete;

private:
    CRITICAL_SECTION& lock_;
};

}  // namespace

namespace stats {

bool RemoveDuplicateEvents(std::vector<std::wstring>& codes, std::vector<std::wstring>& infos,
                           std::vector<int>& flags) {
    if (codes.size() != infos.size() || codes.size() != flags.size()) return false;
    std::vector<std::wstring> keptCodes, keptInfos;
    std::vector<int> keptFlags;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        bool seen = false;
        for (std::size_t k = 0; k < keptCodes.size() && !seen; ++k) {
            seen = keptCodes[k] == codes[i] && keptInfos[k] == infos[i] && keptFlags[k] == flags[i];
        }
        if (seen) continue;
        keptCodes.push_back(std::move(codes[i]));
        keptInfos.push_back(std::move(infos[i]));
        keptFlags.push_back(flags[i]);
    }
    codes = std::move(keptCodes);
    infos = std::move(keptInfos);
    flags = std::move(keptFlags);
    return true;
}

int PendingEventCount() { return pendingEventCount; }

}  // namespace stats

int CDataStatisticsImp::QueueEvent(const wchar_t* code, const wchar_t* info, const int* hardwareFlags) {
    const QueueLockHolder hold(queueLock);
    // Every request counts, also those refused below.
    const int count = ++pendingEventCount;
    if (code == nullptr || info == nullptr) return stats::kNotDone;
    if (count > stats::kMaxQueueRequests) return stats::kQueueFull;

    const int checked = CheckListEvent(info);
    if (checked != stats::kDone) return checked;

    queuedCodes.push_back(code);
    queuedInfos.push_back(info);
    queuedFlags.push_back(hardwareFlags != nullptr ? *hardwareFlags : 0);
    return stats::kDone;
}

int CDataStatisticsImp::CheckListEvent(const std::wstring& info) {
    if (!stats::ResolveServerListPath(serverListPath)) return stats::kQueueNoServerList;
    stats::ReadKeywordLists(serverListPath, kQueueCheckSection, inputKeywords, submitKeywords);
    if (!stats::AllKeywordsOccurIn(inputKeywords, info)) return stats::kEventInputMissing;
    return stats::kDone;
}

int CDataStatisticsImp::SubmitQueuedEvents() {
    // Held while the list is posted, so queue requests wait for the posts.
    const QueueLockHolder hold(queueLock);
    if (pendingEventCount == 0 || queuedCodes.empty() || queuedInfos.empty() || queuedFlags.empty()) {
        return stats::kNotDone;
    }
    const stats::WmiSession wmi(wmiConnection, machine::WmiConnectMode::IfNotSetUp);

    std::string body;
    const int built = BuildEventList(body);
    if (built == stats::kQueueInconsistent) return built;  // queue and count stay

    // The list path is the one the queue requests resolved.
    int result = built;
    if (built == stats::kDone) {
        stats::ReadSubmitUrls(serverListPath, kListSection, submitUrls);
        result = PostToServers(body);
    }
    // Gone whatever the servers said, like an unaccepted single event.
    pendingEventCount = 0;
    queuedCodes.clear();
    queuedInfos.clear();
    queuedFlags.clear();
    return result;
}

int CDataStatisticsImp::BuildEventList(std::string& body) {
    if (!stats::RemoveDuplicateEvents(queuedCodes, queuedInfos, queuedFlags)) return stats::kQueueInconsistent;
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < queuedCodes.size(); ++i) {
        // An event whose record misses a submit keyword is left out, as a
        // single event would not be sent; it does not use up a number.
        std::optional<Json::Value> element = BuildListElement(queuedCodes[i], queuedInfos[i], queuedFlags[i]);
        if (!element) continue;
        list.append(std::move(*element));
        ++sequenceCounter;
    }
    if (list.empty()) return stats::kEventSubmitMissing;
    body = stats::ListBody(stats::WriteMembers(list));
    return stats::kDone;
}

std::optional<Json::Value> CDataStatisticsImp::BuildListElement(const std::wstring& code, const std::wstring& info,
                                                                int hardwareFlags) {
    // submitKeywords are those of SubmitEventDownload, read by the last queue request.
    const std::wstring recordText = BuildRecordText(info, hardwareFlags, sequenceCounter);
    if (!stats::AllKeywordsOccurIn(submitKeywords, recordText)) return std::nullopt;
    // GBK, the code page the whole list text is read back in, so that the
    // element arrives as a single event would, whatever the ANSI code page.
    Json::Value element(Json::objectValue);
    element["code"] = base::ToGbk(code);
    element["info"] = base::ToGbk(recordText);
    return element;
}
