#include "uikit/rich_edit.h"

#include "uikit/attribute_values.h"
#include "uikit/paint_manager.h"
#include "uikit/render.h"

namespace uikit {

CRichEditUI::CRichEditUI() { SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK); }

CRichEditUI::~CRichEditUI() {
    if (edit_ != nullptr && ::IsWindow(edit_)) ::DestroyWindow(edit_);
}

void CRichEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"multiline") {
        multiline_ = ParseBool(value);
    } else if (name == L"vscrollbar") {
        vscrollbar_ = ParseBool(value);
    } else if (name == L"hscrollbar") {
        hscrollbar_ = ParseBool(value);
    } else if (name == L"autovscroll") {
        autoVScroll_ = ParseBool(value);
    } else if (name == L"autohscroll") {
        autoHScroll_ = ParseBool(value);
    } else if (name == L"readonly") {
        readOnly_ = ParseBool(value);
    } else if (name == L"wantreturn") {
        wantReturn_ = ParseBool(value, true);
    } else if (name == L"maxchar") {
        limit_ = ParseInt(value);
    } else if (name == L"inset") {
        inset_ = ParseRect(value);
    } else if (name == L"bkcolor") {
        bkColor_ = ParseColor(value);
    } else if (name == L"rich") {
        // Plain text is all the layouts need; the flag is accepted.
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

std::wstring CRichEditUI::GetText() const {
    if (edit_ == nullptr) return text_;
    const int length = ::GetWindowTextLengthW(edit_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit_, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void CRichEditUI::SetText(std::wstring_view text) {
    text_ = text;
    if (edit_ != nullptr) ::SetWindowTextW(edit_, text_.c_str());
}

void CRichEditUI::ForgetEditWindow() {
    if (edit_ == nullptr) return;
    text_ = GetText();
    edit_ = nullptr;
}

void CRichEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (edit_ != nullptr) ::EnableWindow(edit_, enabled ? TRUE : FALSE);
}

void CRichEditUI::SetLimitText(int characters) {
    limit_ = characters;
    if (edit_ != nullptr) ::SendMessageW(edit_, EM_SETLIMITTEXT, static_cast<WPARAM>(limit_ > 0 ? limit_ : 0), 0);
}

void CRichEditUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    if (manager != GetManager() && edit_ != nullptr) {
        text_ = GetText();
        if (GetManager() != nullptr) GetManager()->UnregisterEditWindow(edit_);
        ::DestroyWindow(edit_);
        edit_ = nullptr;
    }
    CLabelUI::SetManager(manager, parent);
    if (manager != nullptr && manager->GetPaintWindow() != nullptr && edit_ == nullptr) CreateEditWindow();
}

void CRichEditUI::CreateEditWindow() {
    CPaintManagerUI* manager = GetManager();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (multiline_) style |= ES_MULTILINE | (wantReturn_ ? ES_WANTRETURN : 0);
    if (vscrollbar_) style |= WS_VSCROLL;
    if (hscrollbar_) style |= WS_HSCROLL;
    if (autoVScroll_ || !multiline_) style |= ES_AUTOVSCROLL;
    if (autoHScroll_ || !multiline_) style |= ES_AUTOHSCROLL;
    if (readOnly_) style |= ES_READONLY;
    if (!IsEnabled()) style |= WS_DISABLED;
    edit_ = ::CreateWindowExW(0, L"EDIT", text_.c_str(), style, 0, 0, 0, 0, manager->GetPaintWindow(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(manager->NextChildWindowId())),
                              reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(manager->GetPaintWindow(), GWLP_HINSTANCE)),
                              nullptr);
    if (edit_ == nullptr) return;
    manager->RegisterEditWindow(edit_, this);
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(GetFont())), FALSE);
    if (limit_ > 0) ::SendMessageW(edit_, EM_SETLIMITTEXT, static_cast<WPARAM>(limit_), 0);
    background_.reset(::CreateSolidBrush(ToColorRef(EditBackground())));
}

DWORD CRichEditUI::EditBackground() const { return bkColor_ != 0 ? bkColor_ : 0xFFFFFFFF; }

void CRichEditUI::SyncNativeWindow(bool shown) {
    if (edit_ == nullptr) return;
    if (shown) {
        RECT inner = {pos_.left + inset_.left, pos_.top + inset_.top, pos_.right - inset_.right,
                      pos_.bottom - inset_.bottom};
        ::SetWindowPos(edit_, nullptr, inner.left, inner.top, inner.right > inner.left ? inner.right - inner.left : 0,
                       inner.bottom > inner.top ? inner.bottom - inner.top : 0,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (::IsWindowVisible(edit_)) {
        ::ShowWindow(edit_, SW_HIDE);
    }
}

HBRUSH CRichEditUI::PrepareEditColors(HDC dc) const {
    ::SetTextColor(dc, ToColorRef(GetTextColor()));
    ::SetBkColor(dc, ToColorRef(EditBackground()));
    return background_.get();
}

void CRichEditUI::PaintBackground(HDC dc) {
    // The field around the edit window looks like the edit window itself.
    FillColor(dc, pos_, EditBackground() | 0xFF000000u);
}

}  // namespace uikit
