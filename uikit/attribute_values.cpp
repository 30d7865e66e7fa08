/*
 * Converts attribute text to numbers with the C library's wide-character parsers. Those need a
 * terminated string, which a string_view does not promise, so the text is copied before it is
 * parsed. ParseRect and ParseSize share ParseIntList and differ only in how many numbers they ask
 * for.
 */
#include "uikit/attribute_values.h"

#include <cwchar>
#include <string>

namespace uikit {

namespace {

// Reads up to `count` comma-separated integers into `out`.
void ParseIntList(std::wstring_view text, long* out, int count) {
    std::wstring copy(text);
    const wchar_t* cursor = copy.c_str();
    for (int i = 0; i < count; ++i) {
        wchar_t* end = nullptr;
        out[i] = std::wcstol(cursor, &end, 10);
        // Stops at the first part that is not a number and leaves the later entries as the caller
        // set them, hence the zeroed arrays: "10, 20,x,5" gives 10, 20, 0, 0.
        if (end == cursor) return;
        cursor = end;
        while (*cursor == L' ') ++cursor;
        if (*cursor != L',') return;
        ++cursor;
    }
}

}  // namespace

RECT ParseRect(std::wstring_view text) {
    long values[4] = {};
    ParseIntList(text, values, 4);
    return RECT{values[0], values[1], values[2], values[3]};
}

SIZE ParseSize(std::wstring_view text) {
    long values[2] = {};
    ParseIntList(text, values, 2);
    return SIZE{values[0], values[1]};
}

int ParseInt(std::wstring_view text, int fallback) {
    std::wstring copy(text);
    wchar_t* end = nullptr;
    const long value = std::wcstol(copy.c_str(), &end, 10);
    // Only text without a leading number gives the fallback: "12px" reads as 12.
    return end == copy.c_str() ? fallback : static_cast<int>(value);
}

bool ParseBool(std::wstring_view text, bool fallback) {
    if (text.size() == 4 && _wcsnicmp(text.data(), L"true", 4) == 0) return true;
    if (text.size() == 5 && _wcsnicmp(text.data(), L"false", 5) == 0) return false;
    return fallback;
}

DWORD ParseColor(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == L'#') {
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text.remove_prefix(2);
    }
    std::wstring digits(text);
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(digits.c_str(), &end, 16);
    const size_t length = static_cast<size_t>(end - digits.c_str());
    // The digits read are counted, not the value: "#336699" becomes 0xFF336699, while "#00336699"
    // keeps its alpha of 0.
    if (length <= 6) return 0xFF000000u | value;
    return static_cast<DWORD>(value);
}

}  // namespace uikit
