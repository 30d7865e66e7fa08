// The queue of events that the statistics service sends as one list.
#pragma once

#include <string>
#include <vector>

namespace stats {

// At most this many queue requests are accepted between two list
// submissions that post a list.
constexpr int kMaxQueueRequests = 20;

// Removes every later position whose code, info and flags all equal those
// of an earlier one; the first occurrence stays and the rest keep their
// order. False, with nothing changed, when the lists differ in length.
bool RemoveDuplicateEvents(std::vector<std::wstring>& codes, std::vector<std::wstring>& infos,
                           std::vector<int>& flags);

// Queue requests since the last list submission that posted a list; one
// count for the whole process.
int PendingEventCount();

}  // namespace stats
