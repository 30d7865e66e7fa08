/*
 * Keeps a label's text settings and paints its text. SetAttribute turns layout words into fields,
 * with alignment, wrapping and ellipsis all gathered as DrawText bits in textStyle_. PaintText
 * later reads these fields, picks the colour by the enabled state and hands the text to the HTML
 * or the plain drawing function.
 */
#include "uikit/label.h"

#include "uikit/attribute_values.h"
#include "uikit/control_host.h"
#include "uikit/render.h"

namespace uikit {

namespace {

// "align" and "valign" words to DrawText bits; words not known leave the style.
UINT ApplyAlignWord(UINT style, std::wstring_view word) {
    // DT_LEFT and DT_TOP are zero, so clearing the axis's other bits is what selects them. Each
    // word changes its own axis only.
    constexpr UINT horizontal = DT_LEFT | DT_CENTER | DT_RIGHT;
    constexpr UINT vertical = DT_TOP | DT_VCENTER | DT_BOTTOM;
    if (word == L"left") return (style & ~horizontal) | DT_LEFT;
    if (word == L"center") return (style & ~horizontal) | DT_CENTER;
    if (word == L"right") return (style & ~horizontal) | DT_RIGHT;
    if (word == L"top") return (style & ~vertical) | DT_TOP;
    if (word == L"vcenter") return (style & ~vertical) | DT_VCENTER;
    if (word == L"bottom") return (style & ~vertical) | DT_BOTTOM;
    return style;
}

}  // namespace

CLabelUI::CLabelUI() = default;

CTextUI::CTextUI() = default;

void CLabelUI::SetFont(int index) {
    font_ = index;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD argb) {
    textColor_ = argb;
    Invalidate();
}

void CLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"font") {
        font_ = ParseInt(value, -1);
    } else if (name == L"textcolor") {
        textColor_ = ParseColor(value);
    } else if (name == L"disabledtextcolor") {
        disabledTextColor_ = ParseColor(value);
    } else if (name == L"align" || name == L"valign") {
        // Several words may be given: "center,vcenter" or "right bottom".
        size_t start = 0;
        // "center,vcenter" gives words at 0 and 7, and start then becomes 15, past the size of 14,
        // which ends the loop. The empty word between a comma and a space changes nothing. Both
        // attributes accept words of either axis, and the last word for an axis wins.
        while (start <= value.size()) {
            size_t end = value.find_first_of(L", ", start);
            if (end == std::wstring_view::npos) end = value.size();
            textStyle_ = ApplyAlignWord(textStyle_, value.substr(start, end - start));
            start = end + 1;
        }
    } else if (name == L"textpadding") {
        textPadding_ = ParseRect(value);
    } else if (name == L"showhtml") {
        showHtml_ = ParseBool(value);
    } else if (name == L"underline") {
        underline_ = ParseBool(value);
    } else if (name == L"multiline") {
        // The two bits are swapped together because DrawText breaks no lines under DT_SINGLELINE.
        textStyle_ = ParseBool(value) ? (textStyle_ & ~DT_SINGLELINE) | DT_WORDBREAK
                                      : (textStyle_ & ~DT_WORDBREAK) | DT_SINGLELINE;
    } else if (name == L"endellipsis") {
        textStyle_ = ParseBool(value) ? textStyle_ | DT_END_ELLIPSIS : textStyle_ & ~DT_END_ELLIPSIS;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

DWORD CLabelUI::CurrentTextColor() const {
    // Zero means that no disabled colour is set, so the normal one stays in use.
    if (!IsEnabled() && disabledTextColor_ != 0) return disabledTextColor_;
    return textColor_;
}

void CLabelUI::PaintText(HDC dc) {
    if (text_.empty() || GetManager() == nullptr) return;
    // The padding is in layout units while pos_ is in device pixels, so it is scaled before being
    // subtracted.
    const RECT padding = Scale().Scale(textPadding_);
    const RECT area = {pos_.left + padding.left, pos_.top + padding.top, pos_.right - padding.right,
                       pos_.bottom - padding.bottom};
    if (showHtml_) {
        // HTML text gets the font's index rather than a font handle, and underline_ plays no part
        // in it.
        DrawHtmlText(dc, *GetManager(), area, text_, CurrentTextColor(), font_, textStyle_);
    } else {
        HFONT font = underline_ ? GetManager()->GetUnderlinedFont(font_) : GetManager()->GetFont(font_);
        DrawPlainText(dc, area, text_, CurrentTextColor(), font, textStyle_);
    }
}

}  // namespace uikit
