#include "uikit/render.h"

#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "uikit/attribute_values.h"
#include "uikit/memory_canvas.h"
#include "uikit/control_host.h"

namespace uikit {

void FillColor(HDC dc, const RECT& rect, DWORD argb) {
    const BYTE alpha = ColorAlpha(argb);
    if (alpha == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
    if (alpha == 255) {
        base::unique_hbrush brush(::CreateSolidBrush(ToColorRef(argb)));
        ::FillRect(dc, &rect, brush.get());
        return;
    }
    // One premultiplied pixel, stretched over the rectangle by the blend.
    MemoryCanvas pixel;
    if (!pixel.Create(1, 1)) return;
    auto* bgra = reinterpret_cast<BYTE*>(pixel.Pixels());
    bgra[0] = static_cast<BYTE>((argb & 0xFF) * alpha / 255);
    bgra[1] = static_cast<BYTE>(((argb >> 8) & 0xFF) * alpha / 255);
    bgra[2] = static_cast<BYTE>(((argb >> 16) & 0xFF) * alpha / 255);
    bgra[3] = alpha;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pixel.Dc(), 0, 0, 1, 1,
                    blend);
}

void DrawFrame(HDC dc, const RECT& rect, int size, DWORD argb) {
    if (size <= 0) return;
    FillColor(dc, RECT{rect.left, rect.top, rect.right, rect.top + size}, argb);
    FillColor(dc, RECT{rect.left, rect.bottom - size, rect.right, rect.bottom}, argb);
    FillColor(dc, RECT{rect.left, rect.top + size, rect.left + size, rect.bottom - size}, argb);
    FillColor(dc, RECT{rect.right - size, rect.top + size, rect.right, rect.bottom - size}, argb);
}

void DrawPlainText(HDC dc, const RECT& rect, std::wstring_view text, DWORD argb, HFONT font, UINT style) {
    if (text.empty()) return;
    base::ScopedSelectObject selectFont(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ToColorRef(argb));
    RECT area = rect;
    style |= DT_NOPREFIX;
    // DrawText centres vertically only single lines; wrapped text is measured
    // and moved here.
    if ((style & DT_SINGLELINE) == 0 && (style & (DT_VCENTER | DT_BOTTOM)) != 0) {
        RECT measured = rect;
        ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &measured, (style & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        const int spare = (rect.bottom - rect.top) - height;
        if (spare > 0) area.top += (style & DT_BOTTOM) != 0 ? spare : spare / 2;
        style &= ~(DT_VCENTER | DT_BOTTOM);
    }
    ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area, style);
}

namespace {

struct TextRun {
    std::wstring text;
    HFONT font = nullptr;
    COLORREF color = 0;
    SIZE extent = {};
};
struct TextLine {
    std::vector<TextRun> runs;
    int width = 0;
    int height = 0;
};

struct MarkupState {
    std::vector<int> fonts;
    std::vector<DWORD> colors;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Applies one tag (without its brackets); false for a line break.
bool ApplyTag(MarkupState& state, std::wstring_view tag) {
    while (!tag.empty() && tag.front() == L' ') tag.remove_prefix(1);
    const std::wstring_view word = tag.substr(0, tag.find(L' '));
    const std::wstring_view argument = word.size() < tag.size() ? tag.substr(word.size() + 1) : std::wstring_view();
    if (word == L"n") return false;
    if (word == L"b") state.bold = true;
    else if (word == L"/b") state.bold = false;
    else if (word == L"i") state.italic = true;
    else if (word == L"/i") state.italic = false;
    else if (word == L"u") state.underline = true;
    else if (word == L"/u") state.underline = false;
    else if (word == L"c") state.colors.push_back(ParseColor(argument));
    else if (word == L"/c" && state.colors.size() > 1) state.colors.pop_back();
    else if (word == L"f") state.fonts.push_back(ParseInt(argument, -1));
    else if (word == L"/f" && state.fonts.size() > 1) state.fonts.pop_back();
    return true;
}

// The text's runs, line by line, each in its font and colour and measured
// in `dc`: a run ends where a tag changes the style, a line at "<n>".
std::vector<TextLine> MarkupLines(HDC dc, ControlHost& host, std::wstring_view text, DWORD argb, int fontIndex) {
    MarkupState state;
    state.fonts.push_back(fontIndex);
    state.colors.push_back(argb);
    std::vector<TextLine> lines(1);
    std::wstring pending;

    auto flush = [&]() {
        if (pending.empty()) return;
        TextRun run;
        run.text = pending;
        run.font = host.GetStyledFont(state.fonts.back(), state.bold, state.italic, state.underline);
        run.color = ToColorRef(state.colors.back());
        base::ScopedSelectObject selectFont(dc, run.font);
        ::GetTextExtentPoint32W(dc, run.text.c_str(), static_cast<int>(run.text.size()), &run.extent);
        lines.back().width += run.extent.cx;
        if (run.extent.cy > lines.back().height) lines.back().height = run.extent.cy;
        lines.back().runs.push_back(std::move(run));
        pending.clear();
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const wchar_t closing = c == L'<' ? L'>' : (c == L'{' ? L'}' : 0);
        const size_t end = closing != 0 ? text.find(closing, i + 1) : std::wstring_view::npos;
        if (end == std::wstring_view::npos) {
            pending += c;
            continue;
        }
        flush();
        if (!ApplyTag(state, text.substr(i + 1, end - i - 1))) lines.emplace_back();
        i = end;
    }
    flush();
    return lines;
}

// Draws the measured lines into `rect`, aligned as `style` says.
void DrawTextLines(HDC dc, const RECT& rect, const std::vector<TextLine>& lines, UINT style) {
    int total = 0;
    for (const TextLine& line : lines) total += line.height;
    int y = rect.top;
    if ((style & DT_VCENTER) != 0) y += ((rect.bottom - rect.top) - total) / 2;
    else if ((style & DT_BOTTOM) != 0) y = rect.bottom - total;
    ::SetBkMode(dc, TRANSPARENT);
    for (const TextLine& line : lines) {
        int x = rect.left;
        if ((style & DT_CENTER) != 0) x += ((rect.right - rect.left) - line.width) / 2;
        else if ((style & DT_RIGHT) != 0) x = rect.right - line.width;
        for (const TextRun& run : line.runs) {
            base::ScopedSelectObject selectFont(dc, run.font);
            ::SetTextColor(dc, run.color);
            // Runs of one line share its baseline at the bottom of the line.
            ::TextOutW(dc, x, y + line.height - run.extent.cy, run.text.c_str(), static_cast<int>(run.text.size()));
            x += run.extent.cx;
        }
        y += line.height;
    }
}

}  // namespace

void DrawHtmlText(HDC dc, ControlHost& host, const RECT& rect, std::wstring_view text, DWORD argb,
                  int fontIndex, UINT style) {
    DrawTextLines(dc, rect, MarkupLines(dc, host, text, argb, fontIndex), style);
}

}  // namespace uikit
