// Parsing of layout attribute values: numbers, rectangles, sizes, colours,
// booleans. Malformed parts read as 0 (or the given default), never fail.
#pragma once

#include <windows.h>

#include <string_view>

namespace uikit {

// "l,t,r,b"; missing numbers are 0.
RECT ParseRect(std::wstring_view text);
// "cx,cy".
SIZE ParseSize(std::wstring_view text);
int ParseInt(std::wstring_view text, int fallback = 0);
// "true" (any case) is true; "false" false; anything else the fallback.
bool ParseBool(std::wstring_view text, bool fallback = false);

// A colour as "#AARRGGBB" or "0xAARRGGBB" (alpha first). Six digits mean
// opaque. Returned as 0xAARRGGBB.
DWORD ParseColor(std::wstring_view text);

inline BYTE ColorAlpha(DWORD argb) { return static_cast<BYTE>(argb >> 24); }
// GDI's COLORREF of the colour, alpha dropped.
inline COLORREF ToColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace uikit
