/*
 * Carries one uninstaller event from its raw texts to the statistics service. The texts are first
 * cut into a fixed-size GBK record; the submission later decodes that record to UTF-16, adds the
 * machine id, program version and game values, and joins them into escaped JSON members. The
 * result turns back into GBK only as the last step before the service call. The functions share no
 * state, so the record and the arguments hold what a caller has to supply.
 */
#include "stats/uninstall_event.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/module_path.h"
#include "base/text.h"
#include "machine/hardware_flags.h"
#include "stats/data_statistics.h"

namespace stats {

// Advances by whole characters and stops before the first that would not leave room for the
// terminator. With capacity 4 and two double-byte characters, the first fits (2 <= 3), the second
// does not (4 > 3), so two bytes and a zero are written. `capacity` must be at least 1, because
// `capacity - 1` is unsigned.
void CopyGbkField(char* field, size_t capacity, std::string_view text) {
    size_t length = 0;
    while (length < text.size()) {
        const bool lead = ::IsDBCSLeadByteEx(base::kCodePageGbk, static_cast<BYTE>(text[length])) != 0;
        // A lead byte that ends the text counts as one byte, which keeps the copy from reading
        // past the end.
        const size_t width = lead && length + 1 < text.size() ? 2 : 1;
        if (length + width > capacity - 1) break;
        length += width;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

EventRecord MakeEventRecord(const char* code, const char* surveyText, int32_t surveyId, const char* errorText) {
    EventRecord record;
    std::memset(&record, 0, sizeof(record));
    // A string_view must not be built from nullptr, hence the empty string in its place.
    CopyGbkField(record.code, sizeof(record.code), code != nullptr ? code : "");
    CopyGbkField(record.errorText, sizeof(record.errorText), errorText != nullptr ? errorText : "");
    CopyGbkField(record.surveyText, sizeof(record.surveyText), surveyText != nullptr ? surveyText : "");
    record.surveyId = surveyId;
    return record;
}

bool IsUninstallEvent(std::string_view code) {
    return code == kEventStarted || code == kEventCancelled || code == kEventFinished;
}

int EventHardwareFlags(std::string_view code) {
    return IsUninstallEvent(code) ? machine::kAllHardwareFlags : 0;
}

std::string SurveyAnswerText(int mask) {
    std::string text(20, '0');
    for (int bit = 0; bit < 20; ++bit) {
        // Bit 0 lands in the last character: mask 5 gives seventeen zeros followed by "101".
        if (mask & (1 << bit)) text[19 - bit] = '1';
    }
    return text;
}

std::wstring JsonEscape(std::wstring_view text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'"': escaped += L"\\\""; break;
        case L'\\': escaped += L"\\\\"; break;
        case L'\b': escaped += L"\\b"; break;
        case L'\f': escaped += L"\\f"; break;
        case L'\n': escaped += L"\\n"; break;
        case L'\r': escaped += L"\\r"; break;
        case L'\t': escaped += L"\\t"; break;
        default:
            if (c < 0x20) {
                wchar_t code[8];
                swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                escaped += code;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

namespace {
// Every member starts with a comma, the first included, so the payload is a fragment to follow
// other members and not a complete object. `name` is not escaped and must need no escaping.
void AppendMember(std::wstring& payload, const wchar_t* name, const std::wstring& value) {
    payload += L",\"";
    payload += name;
    payload += L"\":\"";
    payload += JsonEscape(value);
    payload += L"\"";
}
}  // namespace

std::wstring BuildEventPayload(const EventPayloadFields& fields) {
    std::wstring payload;
    AppendMember(payload, L"DVersion", L"1.8");
    AppendMember(payload, L"Machid", fields.machId);
    AppendMember(payload, L"AppVersion", fields.appVersion);
    AppendMember(payload, L"GameID", fields.gameId);
    AppendMember(payload, L"GVersion", fields.gameVersion);
    if (!fields.errorText.empty()) AppendMember(payload, L"ErrorMsg", fields.errorText);
    if (!fields.surveyText.empty()) {
        AppendMember(payload, L"survey", fields.surveyText);
        AppendMember(payload, L"surveyid", std::to_wstring(fields.surveyId));
    }
    return payload;
}

std::string GetProductVersionText(const wchar_t* path) {
    // Declared outside the branch because `path` may point into it until the function returns.
    std::wstring self;
    if (path == nullptr) {
        self = base::ModuleFileName();
        if (self.empty()) return {};
        path = self.c_str();
    }
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return {};
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path, 0, size, block.data())) return {};
    // Will point into `block`, which therefore has to outlive the formatting below.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    char text[64];
    snprintf(text, sizeof(text), "%d.%d.%d.%d", HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
             HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS));
    return text;
}

void SubmitUninstallEvent(const EventRecord& record, const std::wstring& serverListPath, const std::string& gameIdUtf8,
                          const std::string& gameVersionUtf8) {
    unique_data_statistics service;
    CreateDataStatistics(kDataStatisticsInterfaceId, service.put());
    if (!service) return;
    service.get()->SetServerListPath(serverListPath.c_str());

    int hardwareFlags = EventHardwareFlags(record.code);
    char machId[2600] = {};
    GetMachIdText(machId, sizeof(machId));

    EventPayloadFields fields;
    // Decoding comes before escaping because the second byte of a GBK character can equal the
    // backslash, which a bytewise escape would double.
    fields.machId = base::FromGbk(machId);
    fields.appVersion = base::FromGbk(GetProductVersionText());
    fields.gameId = base::FromUtf8(gameIdUtf8);
    fields.gameVersion = base::FromUtf8(gameVersionUtf8);
    fields.errorText = base::FromGbk(record.errorText);
    fields.surveyText = base::FromGbk(record.surveyText);
    fields.surveyId = record.surveyId;
    // The narrow submission reads its texts as GBK.
    const std::string payload = base::ToGbk(BuildEventPayload(fields));
    service.get()->SubmitEventInst(record.code, payload.c_str(), &hardwareFlags);
}

}  // namespace stats
