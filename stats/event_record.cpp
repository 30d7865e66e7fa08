/*
 * Turns collected machine facts into the text of one event, and that text into a body to post. The
 * submit keywords are tested against the finished text, so the caller's info can satisfy them as
 * well as the library's members.
 */
#include "stats/event_record.h"

#include "machine/hardware_flags.h"
#include "stats/record_text.h"
#include "stats/submit_config.h"

namespace stats {
namespace {

void AddMembers(Json::Value& record, const Json::Value& part) {
    for (const std::string& name : part.getMemberNames()) record[name] = part[name];
}

}  // namespace

std::wstring BuildRecordText(const MachineFacts& facts, int hardwareFlags, const std::string& sessionId,
                             std::wstring_view info, std::optional<std::uint64_t> sequence) {
    Json::Value record(Json::objectValue);
    if (hardwareFlags & machine::kHardwareProcessors) AddMembers(record, facts.processors);
    if (hardwareFlags & machine::kHardwareMemory) AddMembers(record, facts.memory);
    if (hardwareFlags & machine::kHardwareVideoCards) AddMembers(record, facts.videoCards);
    // Set after the hardware parts, so these values replace a hardware member of the same name.
    record["MachId"] = facts.machId;
    record["Mac"] = facts.macList;
    record["OS"] = facts.osText;
    record["Sessionid"] = sessionId;
    // Tests whether a number was given, not its value: sequence 0 is written too.
    if (sequence) record["Sequence"] = Json::Value(static_cast<Json::UInt64>(*sequence));
    return EventRecordText(WriteMembers(record), info);
}

std::optional<std::string> BuildEventRecord(std::wstring_view code, std::wstring_view recordText,
                                            const std::vector<std::string>& submitKeywords) {
    if (!AllKeywordsOccurIn(submitKeywords, recordText)) return std::nullopt;
    return EventBody(code, recordText);
}

}  // namespace stats
