// The list of queued events that the statistics service sends as one
// "data=" body, built from values only: the queued events, the machine facts
// of the list's submission, the session id and the first sequence number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "stats/event_record.h"

namespace stats {

// Removes every later position whose code, info and flags all equal those
// of an earlier one; the first occurrence stays and the rest keep their
// order. False, with nothing changed, when the lists differ in length.
bool RemoveDuplicateEvents(std::vector<std::wstring>& codes, std::vector<std::wstring>& infos,
                           std::vector<int>& flags);

// {"code","info"} of one event with its record text, both GBK, or nullopt
// when a submit keyword does not occur in the record text.
std::optional<Json::Value> BuildListElement(std::wstring_view code, std::wstring_view recordText,
                                            const std::vector<std::string>& submitKeywords);

struct EventList {
    std::string body;               // "data=" + the encoded list; empty without elements
    std::uint64_t elementCount = 0; // the sequence numbers it used up
};

// The list of the events at the same positions of the three lists (of equal
// length). Each element's record carries "Sequence": `firstSequence` for the
// first element, one more for each next; an event whose record misses a
// submit keyword is left out, as a single event would not be sent, and takes
// no number.
EventList BuildEventList(const std::vector<std::wstring>& codes, const std::vector<std::wstring>& infos,
                         const std::vector<int>& flags, const MachineFacts& facts, const std::string& sessionId,
                         std::uint64_t firstSequence, const std::vector<std::string>& submitKeywords);

}  // namespace stats
