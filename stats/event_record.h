// The record of one event, built from values only: the machine facts of the
// submission, the object's session id and the caller's info. No Windows,
// WMI or HTTP calls, so every rule of the record text is tested directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

namespace stats {

// What one submission learnt about the machine. Narrow texts are GBK.
struct MachineFacts {
    // The members each hardware reader added ("CPU"; "Memory" and
    // "Memory_Total_Capacity"; "Video_Card"); empty objects when not read.
    Json::Value processors{Json::objectValue};
    Json::Value memory{Json::objectValue};
    Json::Value videoCards{Json::objectValue};
    std::string machId;   // 16 upper-case hex digits
    std::string macList;  // adapter addresses joined by ";"
    std::string ipList;   // their first IP addresses joined by ";"
    std::string osText;
};

// "{" + the library's members + the caller's info + "}": the hardware
// members `hardwareFlags` asks for (machine::HardwareFlag; other bits are
// ignored), "MachId", "Mac", "OS", "Sessionid" and, for a list element,
// "Sequence", written by WriteMembers (so ordered by name and followed by a
// line feed).
std::wstring BuildRecordText(const MachineFacts& facts, int hardwareFlags, const std::string& sessionId,
                             std::wstring_view info, std::optional<std::uint64_t> sequence = std::nullopt);

// The body of one event ("code=...&info=..."), or nullopt when a submit
// keyword does not occur in its record text.
std::optional<std::string> BuildEventRecord(std::wstring_view code, std::wstring_view recordText,
                                            const std::vector<std::string>& submitKeywords);

}  // namespace stats
