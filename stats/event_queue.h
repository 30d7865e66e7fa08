// The queue of events that a statistics service object sends as one list:
// AddEventDownloadSeveral queues an event after the checks of section
// SubmitEventDownload, SubmitEventDownloadSeveral sends the whole queue
// through section SubmitEventDownloadSeveral. Each list element is an event
// record with a "Sequence" number that the queue counts on across its lists.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "stats/event_list.h"
#include "stats/event_record.h"
#include "stats/submission.h"

namespace stats {

// At most this many queue requests are accepted between two list
// submissions that post a list.
constexpr int kMaxQueueRequests = 20;

// Queue requests since the last list submission that posted a list; one
// count for the whole process.
int PendingEventCount();

class EventQueue {
public:
    // AddEventDownloadSeveral's work: kDone (queued), kNotDone for a null
    // text, kQueueFull, kQueueNoServerList or kEventInputMissing. The path
    // rule may set `serverListPath`.
    int Add(const wchar_t* code, const wchar_t* info, const int* hardwareFlags, std::wstring& serverListPath);

    // SubmitEventDownloadSeveral's work: kNotDone with nothing queued,
    // kEventSubmitMissing when no element passed its keyword test, or the
    // result of the posts. The queue is emptied and the count reset in every
    // case but the first.
    int Submit(const std::wstring& serverListPath, const std::string& sessionId);

private:
    // The list's part of the submission: the queued events' records from
    // `facts`; called under the queue lock.
    Submission ListSubmission(int flagsOfAll, const std::string& sessionId, MachineFacts& facts);

    // Held for the whole of Add and Submit, posts included, so that a queue
    // request waits while a list is on its way. Guards every member below and
    // the changes of the process's count made through this queue.
    std::mutex queueLock;
    std::vector<QueuedEvent> queuedEvents;
    // SubmitEventDownload's submit keywords as the last queue request read
    // them; the list's elements are tested against these.
    std::vector<std::string> submitKeywords;
    std::uint64_t sequenceCounter = 0;  // "Sequence" of the next element; never reset
};

}  // namespace stats
