// Drawing primitives of the kit on top of GDI: colours with alpha, borders,
// plain and lightly marked-up text.
#pragma once

#include <windows.h>

#include <string_view>

namespace uikit {

class ControlHost;

// Fills with an AARRGGBB colour; alpha 0 draws nothing, below 255 blends.
void FillColor(HDC dc, const RECT& rect, DWORD argb);
// A frame `size` pixels wide along the inside of `rect`.
void DrawFrame(HDC dc, const RECT& rect, int size, DWORD argb);

// Text in one colour and font; `style` takes DrawText's DT_* flags.
// Text colours are opaque: the alpha byte is not used.
void DrawPlainText(HDC dc, const RECT& rect, std::wstring_view text, DWORD argb, HFONT font, UINT style);

// Text with a small markup, each tag in <> or {}: b, i, u (and their closing
// forms) switch bold, italic, underline; "c #AARRGGBB" ... "/c" a colour;
// "f n" ... "/f" the font of index n; "n" a line break. Unknown tags are
// dropped. Lines are placed by the horizontal and vertical bits of `style`.
void DrawHtmlText(HDC dc, ControlHost& host, const RECT& rect, std::wstring_view text, DWORD argb,
                  int fontIndex, UINT style);

}  // namespace uikit
