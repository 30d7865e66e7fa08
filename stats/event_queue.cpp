/*
 * Queue requests are checked against the server list file and stored, and a later submission turns
 * the stored events into one posted list. Add leaves behind the events, the resolved path and the
 * submit keywords; Submit drops duplicates, sets up one hardware reading and gives SubmitToServers
 * two callbacks, the first filling the facts that the second builds the body from. Both hold the
 * queue lock from start to end.
 */
#include "stats/event_queue.h"

#include "stats/event_list.h"
#include "stats/hardware_reading.h"
#include "stats/machine_facts.h"
#include "stats/process_state.h"
#include "stats/result_codes.h"
#include "stats/submission.h"
#include "stats/submit_config.h"

namespace stats {
namespace {

constexpr wchar_t kQueueCheckSection[] = L"SubmitEventDownload";
constexpr wchar_t kListSection[] = L"SubmitEventDownloadSeveral";

}  // namespace

int PendingEventCount() { return PendingEventCountOfProcess(); }

int EventQueue::Add(const wchar_t* code, const wchar_t* info, const int* hardwareFlags,
                    std::wstring& serverListPath) {
    const std::lock_guard<std::mutex> hold(queueLock);
    std::atomic<int>& pendingEventCount = PendingEventCountOfProcess();
    // Every request counts, also those refused below.
    const int count = ++pendingEventCount;
    if (code == nullptr || info == nullptr) return kNotDone;
    // The count already includes this request: the twentieth passes, the twenty-first is refused.
    if (count > kMaxQueueRequests) return kQueueFull;

    if (!ResolveServerListPath(serverListPath)) return kQueueNoServerList;
    const SubmitSection section = ReadSubmitSection(serverListPath, kQueueCheckSection);
    // Replaced before the input test, so even a request refused there changes the keywords the
    // whole list is tested against.
    submitKeywords = section.submitKeywords;
    if (!AllKeywordsOccurIn(section.inputKeywords, info)) return kEventInputMissing;

    queuedEvents.push_back({code, info, hardwareFlags != nullptr ? *hardwareFlags : 0});
    return kDone;
}

// The callbacks hold `facts` and `sessionId` by reference, so both must outlive the returned
// submission.
Submission EventQueue::ListSubmission(int flagsOfAll, const std::string& sessionId, MachineFacts& facts) {
    Submission list;
    list.section = kListSection;  // through the path the queue requests resolved
    list.submitMissing = kEventSubmitMissing;
    list.readFacts = [&facts, flagsOfAll](machine::WmiConnection& connection) {
        facts = CollectMachineFacts(connection, flagsOfAll);
        return static_cast<int>(kDone);
    };
    list.buildBody = [this, &facts, &sessionId](const SubmitSection&) -> std::optional<std::string> {
        const EventList built = BuildEventList(queuedEvents, facts, sessionId, sequenceCounter, submitKeywords);
        // With the counter at 5 and three elements built, they carry 5, 6 and 7 and the next list
        // starts at 8, even when no server accepts this one.
        sequenceCounter += built.elementCount;
        if (built.elementCount == 0) return std::nullopt;
        return built.body;
    };
    return list;
}

int EventQueue::Submit(const std::wstring& serverListPath, const std::string& sessionId) {
    const std::lock_guard<std::mutex> hold(queueLock);
    std::atomic<int>& pendingEventCount = PendingEventCountOfProcess();
    // Refused requests count too, so the count can be above zero with no event stored; it is then
    // left as it is.
    if (pendingEventCount == 0 || queuedEvents.empty()) return kNotDone;
    RemoveDuplicateEvents(queuedEvents);
    // One reading of the machine for the whole list, with every hardware
    // part one of its events asks for; each element takes the parts of its own flags.
    int flagsOfAll = 0;
    for (const QueuedEvent& event : queuedEvents) flagsOfAll |= event.hardwareFlags;
    HardwareReading hardware(flagsOfAll, WmiRefresh::Never);

    MachineFacts facts;
    const int result = SubmitToServers(serverListPath, hardware, ListSubmission(flagsOfAll, sessionId, facts));
    // Gone whatever the servers said, like an unaccepted single event.
    pendingEventCount = 0;
    queuedEvents.clear();
    return result;
}

}  // namespace stats
