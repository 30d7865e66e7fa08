#include "stats/event_list.h"

#include <utility>

#include "base/text.h"
#include "stats/record_text.h"
#include "stats/submit_config.h"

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

EventList BuildEventList(const std::vector<std::wstring>& codes, const std::vector<std::wstring>& infos,
                         const std::vector<int>& flags, const MachineFacts& facts, const std::string& sessionId,
                         std::uint64_t firstSequence, const std::vector<std::string>& submitKeywords) {
    EventList built;
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < codes.size() && i < infos.size() && i < flags.size(); ++i) {
        const std::wstring recordText =
            BuildRecordText(facts, flags[i], sessionId, infos[i], firstSequence + built.elementCount);
        std::optional<Json::Value> element = BuildListElement(codes[i], recordText, submitKeywords);
        if (!element) continue;
        list.append(std::move(*element));
        ++built.elementCount;
    }
    if (built.elementCount > 0) built.body = ListBody(WriteMembers(list));
    return built;
}

}  // namespace stats
