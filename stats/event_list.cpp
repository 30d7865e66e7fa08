#include "stats/event_list.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "stats/record_text.h"
#include "stats/submit_config.h"

namespace stats {

void RemoveDuplicateEvents(std::vector<QueuedEvent>& events) {
    std::vector<QueuedEvent> kept;
    for (QueuedEvent& event : events) {
        if (std::find(kept.begin(), kept.end(), event) != kept.end()) continue;
        kept.push_back(std::move(event));
    }
    events = std::move(kept);
}

std::optional<Json::Value> BuildListElement(std::wstring_view code, std::wstring_view recordText,
                                            const std::vector<std::string>& submitKeywords) {
    if (!AllKeywordsOccurIn(submitKeywords, recordText)) return std::nullopt;
    // GBK, the code page the whole list text is read back in, so that the
    // element arrives as a single event would, whatever the ANSI code page.
    Json::Value element(Json::objectValue);
    element["code"] = base::ToGbk(code);
    element["info"] = base::ToGbk(recordText);
    return element;
}

EventList BuildEventList(const std::vector<QueuedEvent>& events, const MachineFacts& facts,
                         const std::string& sessionId, std::uint64_t firstSequence,
                         const std::vector<std::string>& submitKeywords) {
    EventList built;
    Json::Value list(Json::arrayValue);
    for (const QueuedEvent& event : events) {
        const std::wstring recordText =
            BuildRecordText(facts, event.hardwareFlags, sessionId, event.info, firstSequence + built.elementCount);
        std::optional<Json::Value> element = BuildListElement(event.code, recordText, submitKeywords);
        if (!element) continue;
        list.append(std::move(*element));
        ++built.elementCount;
    }
    if (built.elementCount > 0) built.body = ListBody(WriteMembers(list));
    return built;
}

}  // namespace stats
