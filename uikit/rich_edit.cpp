/*
 * Pairs a layout control with a child EDIT window and keeps the two in step. Until the window
 * exists text_ holds the text; afterwards the window does, and text_ is refreshed when the window
 * is given up. SetManager makes the window once the host has a paint window, and SyncNativeWindow
 * places and shows it. Scrolling runs both ways: EditProc has UpdateScrollBar copy the line
 * numbers to the bar, and the bar's callback leads to ScrollToLine. The style attributes must be
 * set before the window is made.
 */
#include "uikit/rich_edit.h"

#include <algorithm>

#include "base/unique_handle.h"
#include "base/window_subclass.h"
#include "uikit/attribute_values.h"
#include "uikit/control_host.h"
#include "uikit/render.h"

namespace uikit {

CRichEditUI::CRichEditUI() {
    SetTextStyle(DT_LEFT | DT_TOP | DT_WORDBREAK);
    SetTabStop(true);
}

CRichEditUI::~CRichEditUI() = default;

// Tab and Esc belong to the host window (the focus order, the window's own
// keys), not to the text: they are handed on, and their characters dropped.
// Otherwise the edit window's own procedure runs first; afterwards the
// scroll bar is brought up to date for anything that may have moved the text.
LRESULT CALLBACK CRichEditUI::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = base::ScopedWindowSubclass::ContextOf<CRichEditUI>(edit);
    // The procedure to chain to comes from subclass_, so while that is empty the default procedure
    // has to answer.
    if (self == nullptr || !self->subclass_) return ::DefWindowProcW(edit, message, wParam, lParam);
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && (wParam == VK_TAB || wParam == VK_ESCAPE)) {
        return ::SendMessageW(::GetParent(edit), message, wParam, lParam);
    }
    // TranslateMessage posts the character apart from the key press, so handing on WM_KEYDOWN
    // alone would still let a tab or Esc (0x1B) reach the text.
    if (message == WM_CHAR && (wParam == L'\t' || wParam == 0x1B)) return 0;
    const LRESULT result = ::CallWindowProcW(self->subclass_.previous(), edit, message, wParam, lParam);
    switch (message) {
    case WM_CHAR: case WM_KEYDOWN: case WM_MOUSEWHEEL: case WM_VSCROLL: case WM_SETTEXT: case WM_LBUTTONUP:
    // Mouse moves and timer ticks count too: selecting by dragging past the edge scrolls the text
    // without a key or the wheel.
    case WM_MOUSEMOVE: case WM_TIMER: case WM_PASTE: case WM_CUT: case WM_CLEAR: case WM_UNDO: case WM_SIZE:
    case EM_REPLACESEL: case EM_LINESCROLL: case EM_SCROLL: case EM_SCROLLCARET: case WM_IME_COMPOSITION:
        // The call above can lead to other code that gives the window up, so edit_ is compared
        // again before the bar is touched.
        if (self->edit_.get() == edit) self->UpdateScrollBar();
        break;
    default:
        break;
    }
    return result;
}

// The style flags and the limit are just stored here; CreateEditWindow reads them, so they shape a
// window made afterwards, not one that exists.
void CRichEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"multiline") {
        multiline_ = ParseBool(value);
    } else if (name == L"vscrollbar") {
        vscrollbar_ = ParseBool(value);
        // Turning the bar off drops it at once, while turning it on waits for SetManager, which
        // has the manager's default attributes for it.
        if (!vscrollbar_) scrollBar_.reset();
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
    if (!edit_) return text_;
    const int length = ::GetWindowTextLengthW(edit_.get());
    // One character more than the length leaves room for the terminator. With "hello" the buffer
    // is 6, 5 are copied, and the resize cuts the string to 5; the reported length may be too
    // large, so the copied count decides.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit_.get(), &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void CRichEditUI::SetText(std::wstring_view text) {
    text_ = text;
    // The stored copy is passed because a string_view need not end in a null character.
    if (edit_) ::SetWindowTextW(edit_.get(), text_.c_str());
}

void CRichEditUI::ForgetEditWindow() {
    if (!edit_) return;
    // The text is read while the window still answers; a window made later starts with it.
    text_ = GetText();
    subclass_.reset();
    edit_.release();  // the host window destroys it
}

void CRichEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (edit_) ::EnableWindow(edit_.get(), enabled ? TRUE : FALSE);
}

void CRichEditUI::SetLimitText(int characters) {
    limit_ = characters;
    // To an edit window a limit of 0 means its largest, so 0 or a negative number lifts a limit
    // set before.
    if (edit_) ::SendMessageW(edit_.get(), EM_SETLIMITTEXT, static_cast<WPARAM>(limit_ > 0 ? limit_ : 0), 0);
}

void CRichEditUI::SetManager(ControlHost* manager, CControlUI* parent) {
    // The edit window is a child of the old host and can't move along. Its text is saved, then it
    // is unregistered while the handle is still valid, and the subclass comes off before the
    // window is destroyed. With the same manager again this is skipped, and a window still lacking
    // is made below.
    if (manager != GetManager() && edit_) {
        text_ = GetText();
        if (GetManager() != nullptr) GetManager()->UnregisterEditWindow(edit_.get());
        subclass_.reset();
        edit_.reset();
    }
    CLabelUI::SetManager(manager, parent);
    // The bar must exist before CreateEditWindow runs, which gives the edit window a WS_VSCROLL of
    // its own if scrollBar_ is empty.
    if (vscrollbar_ && manager != nullptr && !scrollBar_) {
        scrollBar_ = std::make_unique<CScrollBarUI>();
        scrollBar_->ApplyAttributeList(manager->GetDefaultAttributeList(L"VScrollBar"));
        scrollBar_->SetOnScroll([this](int line) { ScrollToLine(line); });
    }
    if (scrollBar_) scrollBar_->SetManager(manager, this);
    if (manager != nullptr && manager->GetPaintWindow() != nullptr && !edit_) CreateEditWindow();
}

void CRichEditUI::CreateEditWindow() {
    ControlHost* manager = GetManager();
    // Made without WS_VISIBLE and with no size; SyncNativeWindow gives it both.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (multiline_) style |= ES_MULTILINE | (wantReturn_ ? ES_WANTRETURN : 0);
    // With a skinned scroll bar the edit window has none of its own.
    if (vscrollbar_ && !scrollBar_) style |= WS_VSCROLL;
    if (hscrollbar_) style |= WS_HSCROLL;
    // A single-line edit gets both scrolling styles whatever the attributes say, so typing can go
    // on past its right edge.
    if (autoVScroll_ || !multiline_) style |= ES_AUTOVSCROLL;
    if (autoHScroll_ || !multiline_) style |= ES_AUTOHSCROLL;
    if (readOnly_) style |= ES_READONLY;
    if (!IsEnabled()) style |= WS_DISABLED;
    edit_.reset(::CreateWindowExW(
        0, L"EDIT", text_.c_str(), style, 0, 0, 0, 0, manager->GetPaintWindow(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(manager->NextChildWindowId())),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(manager->GetPaintWindow(), GWLP_HINSTANCE)), nullptr));
    if (!edit_) return;
    manager->RegisterEditWindow(edit_.get(), this);
    ApplyEditFont();
    if (limit_ > 0) ::SendMessageW(edit_.get(), EM_SETLIMITTEXT, static_cast<WPARAM>(limit_), 0);
    background_.reset(::CreateSolidBrush(ToColorRef(EditBackground())));
    // Subclassed last, so the font and limit messages above go straight to the edit window's own
    // procedure.
    subclass_ = base::ScopedWindowSubclass(edit_.get(), &CRichEditUI::EditProc, this);
}

void CRichEditUI::ApplyEditFont() {
    ControlHost* manager = GetManager();
    if (!edit_ || manager == nullptr) return;
    ::SendMessageW(edit_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(GetFont())), TRUE);
    const base::ScopedGetDC dc(edit_.get());
    // A DC from GetDC doesn't carry the font set by WM_SETFONT, so the font is selected before it
    // is measured.
    base::ScopedSelectObject selectFont(dc.get(), manager->GetFont(GetFont()));
    TEXTMETRICW metrics = {};
    // A failed measurement keeps the old height. It starts at 1 and is replaced by positive values
    // only, so UpdateScrollBar can divide by it.
    if (::GetTextMetricsW(dc.get(), &metrics) && metrics.tmHeight > 0) lineHeight_ = metrics.tmHeight;
}

void CRichEditUI::OnScaleChanged() {
    // The manager has made its fonts at the new scale.
    ApplyEditFont();
}

// A control at 10,10,210,110 with an inset of 4 all round gives 14,14,206,106, and 14,14,190,106
// with the 16 wide bar. If the inset and bar need more than there is, the rectangle shrinks to
// nothing instead of turning inside out.
RECT CRichEditUI::LayoutEditRect() const {
    RECT inner = {layoutPos_.left + inset_.left, layoutPos_.top + inset_.top, layoutPos_.right - inset_.right,
                  layoutPos_.bottom - inset_.bottom};
    if (scrollBar_) inner.right -= CScrollBarUI::kWidth;
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    return inner;
}

RECT CRichEditUI::EditRect() const { return Scale().Scale(LayoutEditRect()); }

void CRichEditUI::SetPos(const RECT& pos) {
    CLabelUI::SetPos(pos);
    if (!scrollBar_) return;
    const RECT edit = LayoutEditRect();
    scrollBar_->SetPos(RECT{edit.right, edit.top, edit.right + CScrollBarUI::kWidth, edit.bottom});
}

void CRichEditUI::DoPaint(HDC dc, const RECT& paint) {
    CLabelUI::DoPaint(dc, paint);
    if (scrollBar_) scrollBar_->DoPaint(dc, paint);
}

CControlUI* CRichEditUI::FindControlAt(POINT point) {
    if (scrollBar_ && IsVisible()) {
        // The bar lies inside this control's own area, so it is asked first; otherwise the label
        // would take its clicks.
        if (CControlUI* found = scrollBar_->FindControlAt(point)) return found;
    }
    return CLabelUI::FindControlAt(point);
}

void CRichEditUI::CollectImages(std::vector<std::wstring>& files) const {
    CLabelUI::CollectImages(files);
    if (scrollBar_) scrollBar_->CollectImages(files);
}

void CRichEditUI::UpdateScrollBar() {
    // The flag makes a nested call return at once, should the messages below lead back here.
    if (!scrollBar_ || !edit_ || updatingScrollBar_) return;
    updatingScrollBar_ = true;
    const int lines = static_cast<int>(::SendMessageW(edit_.get(), EM_GETLINECOUNT, 0, 0));
    const int first = static_cast<int>(::SendMessageW(edit_.get(), EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT client = {};
    ::GetClientRect(edit_.get(), &client);
    // Whole lines that fit, at least one. A client height of 100 and lines of 16 give a page of 6;
    // with 20 lines the range is 14. Text shorter than a page gives a negative range, which
    // SetScrollState raises to 0.
    const int page = std::max(1, static_cast<int>(client.bottom) / lineHeight_);
    scrollBar_->SetScrollState(lines - page, first, page);
    updatingScrollBar_ = false;
}

void CRichEditUI::ScrollToLine(int line) {
    if (!edit_) return;
    const int first = static_cast<int>(::SendMessageW(edit_.get(), EM_GETFIRSTVISIBLELINE, 0, 0));
    ::SendMessageW(edit_.get(), EM_LINESCROLL, 0, line - first);
    // The edit window may stop short of the wanted line, so the bar is set from where it really
    // stands.
    UpdateScrollBar();
}

DWORD CRichEditUI::EditBackground() const { return bkColor_ != 0 ? bkColor_ : 0xFFFFFFFF; }

void CRichEditUI::SyncNativeWindow(bool shown) {
    if (!edit_) return;
    if (shown) {
        const RECT inner = EditRect();
        ::SetWindowPos(edit_.get(), nullptr, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The page depends on the height just set.
        UpdateScrollBar();
    } else if (::IsWindowVisible(edit_.get())) {
        ::ShowWindow(edit_.get(), SW_HIDE);
    }
}

HBRUSH CRichEditUI::PrepareEditColors(HDC dc) const {
    ::SetTextColor(dc, ToColorRef(GetTextColor()));
    ::SetBkColor(dc, ToColorRef(EditBackground()));
    // The brush stays owned by background_, so the receiver must not delete it.
    return background_.get();
}

void CRichEditUI::PaintBackground(HDC dc) {
    // The field around the edit window looks like the edit window itself.
    FillColor(dc, pos_, EditBackground() | 0xFF000000u);
}

}  // namespace uikit
