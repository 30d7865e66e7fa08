#include "stats/event_queue.h"

#include <atomic>

#include "machine/wmi_connection.h"
#include "stats/event_list.h"
#include "stats/machine_facts.h"
#include "stats/result_codes.h"
#include "stats/server_post.h"
#include "stats/submit_config.h"
#include "stats/wmi_session.h"

namespace stats {
namespace {

// Shared by every queue of the process, each of which changes it under its
// own lock only; atomic, so that queues on different threads cannot lose
// each other's counts.
std::atomic<int> pendingEventCount{0};

constexpr wchar_t kQueueCheckSection[] = L"SubmitEventDownload";
constexpr wchar_t kListSection[] = L"SubmitEventDownloadSeveral";

}  // namespace

int PendingEventCount() { return pendingEventCount; }

int EventQueue::Add(const wchar_t* code, const wchar_t* info, const int* hardwareFlags,
                    std::wstring& serverListPath) {
    const std::lock_guard<std::mutex> hold(queueLock);
    // Every request counts, also those refused below.
    const int count = ++pendingEventCount;
    if (code == nullptr || info == nullptr) return kNotDone;
    if (count > kMaxQueueRequests) return kQueueFull;

    if (!ResolveServerListPath(serverListPath)) return kQueueNoServerList;
    const SubmitSection section = ReadSubmitSection(serverListPath, kQueueCheckSection);
    submitKeywords = section.submitKeywords;
    if (!AllKeywordsOccurIn(section.inputKeywords, info)) return kEventInputMissing;

    queuedCodes.push_back(code);
    queuedInfos.push_back(info);
    queuedFlags.push_back(hardwareFlags != nullptr ? *hardwareFlags : 0);
    return kDone;
}

int EventQueue::Submit(const std::wstring& serverListPath, const std::string& sessionId) {
    const std::lock_guard<std::mutex> hold(queueLock);
    if (pendingEventCount == 0 || queuedCodes.empty() || queuedInfos.empty() || queuedFlags.empty()) {
        return kNotDone;
    }
    machine::WmiConnection connection;
    const WmiSession wmi(connection, machine::WmiConnectMode::IfNotSetUp);
    if (!RemoveDuplicateEvents(queuedCodes, queuedInfos, queuedFlags)) return kQueueInconsistent;

    // One reading of the machine for the whole list, with every hardware
    // part one of its events asks for; each element takes the parts of its own flags.
    int flagsOfAll = 0;
    for (int flags : queuedFlags) flagsOfAll |= flags;
    const MachineFacts facts = CollectMachineFacts(connection, flagsOfAll);
    const EventList list =
        BuildEventList(queuedCodes, queuedInfos, queuedFlags, facts, sessionId, sequenceCounter, submitKeywords);
    sequenceCounter += list.elementCount;

    int result = kEventSubmitMissing;
    if (list.elementCount > 0) {
        // The list path is the one the queue requests resolved.
        result = PostToServers(ReadSubmitSection(serverListPath, kListSection).urls, list.body);
    }
    // Gone whatever the servers said, like an unaccepted single event.
    pendingEventCount = 0;
    queuedCodes.clear();
    queuedInfos.clear();
    queuedFlags.clear();
    return result;
}

}  // namespace stats
