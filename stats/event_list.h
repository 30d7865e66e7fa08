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

// One queued event: its code, its info and the hardware parts it asks for.
struct QueuedEvent {
    std::wstring code;
    std::wstring info;
    int hardwareFlags = 0;

    bool operator==(const QueuedEvent& other) const {
        return code == other.code && info == other.info && hardwareFlags == other.hardwareFlags;
    }
};

// Removes every later event equal to an earlier one in code, info and
// flags; the first occurrence stays and the rest keep their order.
void RemoveDuplicateEvents(std::vector<QueuedEvent>& events);

// {"code","info"} of one event with its record text, both GBK, or nullopt
// when a submit keyword does not occur in the record text.
std::optional<Json::Value> BuildListElement(std::wstring_view code, std::wstring_view recordText,
                                            const std::vector<std::string>& submitKeywords);

struct EventList {
    std::string body;               // "data=" + the encoded list; empty without elements
    std::uint64_t elementCount = 0; // the sequence numbers it used up
};

// The list of the queued events. Each element's record carries "Sequence": `firstSequence` for the
// first element, one more for each next; an event whose record misses a
// submit keyword is left out, as a single event would not be sent, and takes
// no number.
EventList BuildEventList(const std::vector<QueuedEvent>& events, const MachineFacts& facts,
                         const std::string& sessionId, std::uint64_t firstSequence,
                         const std::vector<std::string>& submitKeywords);

}  // namespace stats
