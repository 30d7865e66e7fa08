// The uninstaller's events as the statistics service receives them: the
// record a submission thread works from, the JSON-member payload, and the
// submission itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stats {

inline constexpr char kEventStarted[] = "12040000";
inline constexpr char kEventCancelled[] = "12050000";
inline constexpr char kEventFinished[] = "12060000";
inline constexpr char kEventFileNotDeleted[] = "12990201";

// One event, fixed-size as the submission thread receives it. Texts are
// narrow (GBK), zero-terminated, cut to their field without splitting a
// double-byte character.
struct EventRecord {
    char code[260];
    char errorText[2600];
    char surveyText[260];
    int32_t surveyId;
};

// A zero-filled record with the texts copied in (nullptr: empty).
EventRecord MakeEventRecord(const char* code, const char* surveyText, int32_t surveyId, const char* errorText);

// Copies `text` into `field` (capacity bytes including the terminator).
void CopyGbkField(char* field, size_t capacity, std::string_view text);

// True for the uninstall's start, cancel and finish codes.
bool IsUninstallEvent(std::string_view code);

// 7 (processor, memory, video card) for the three uninstall codes, else 0.
int EventHardwareFlags(std::string_view code);

// The selection mask as 20 characters "0"/"1", bit 19 first; higher bits
// are ignored.
std::string SurveyAnswerText(int mask);

// A JSON string body: quote, backslash and control characters escaped.
std::wstring JsonEscape(std::wstring_view text);

struct EventPayloadFields {
    std::wstring machId;
    std::wstring appVersion;
    std::wstring gameId;
    std::wstring gameVersion;
    std::wstring errorText;   // "ErrorMsg" when not empty
    std::wstring surveyText;  // "survey" and "surveyid" when not empty
    int32_t surveyId = 0;
};

// `,"DVersion":"1.8","Machid":...` in the fixed member order, as UTF-16.
// Escaping works on characters, before any narrow conversion.
std::wstring BuildEventPayload(const EventPayloadFields& fields);

// The product version of a file (the running executable for nullptr) as
// "%d.%d.%d.%d"; empty without a version resource.
std::string GetProductVersionText(const wchar_t* path = nullptr);

// Submits one event through a fresh service object: the payload is built
// from the record, the machine id and version read anew, and the game's
// configuration values (UTF-8). The result is not reported.
void SubmitUninstallEvent(const EventRecord& record, const std::wstring& serverListPath, const std::string& gameIdUtf8,
                          const std::string& gameVersionUtf8);

}  // namespace stats
