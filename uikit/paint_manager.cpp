#include "uikit/paint_manager.h"

#include <windowsx.h>

#include <algorithm>

#include "uikit/message_origin.h"
#include "uikit/resources.h"
#include "uikit/rich_edit.h"
#include "uikit/window_dpi.h"

namespace uikit {

namespace {
constexpr UINT_PTR kToolTipTimer = 0x7551;
constexpr UINT kToolTipDelayMs = 400;

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

// The tree goes first (it is the last member), while what its controls
// tell the manager as they go is still there.
CPaintManagerUI::~CPaintManagerUI() = default;

void CPaintManagerUI::Init(HWND window) {
    window_ = window;
    if (window_ != nullptr) SetDpi(WindowDpi(window_));
}

void CPaintManagerUI::SetDpi(int dpi) {
    const DpiScale scale(dpi);
    if (scale == scale_) return;
    scale_ = scale;
    for (FontEntry& entry : fonts_) entry.font = CreateFontOf(entry, entry.bold, entry.italic, entry.underline);
    styledFonts_.clear();
    fallbackDefaultFont_.reset();
    if (toolTip_) toolTip_->Hide();
    if (root_) {
        root_->ForEachControl([](CControlUI& control) { control.OnScaleChanged(); });
        std::vector<std::wstring> files;
        root_->CollectImages(files);
        images_.Prefetch(files, scale_.Dpi());
    }
    NeedUpdate();
}

// The message came from the window's own thread (the window procedure saw
// to that), where the system builds its rectangle; its values are still
// checked, a scale and a size the window could really take.
void CPaintManagerUI::OnDpiChanged(int dpi, const RECT* suggested) {
    if (suggested == nullptr) return;
    const RECT rect = *suggested;
    const SIZE layoutSize = DpiScale(dpi).Scale(initSize_);
    const int screenSide = std::max(::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const int largestSide =
        2 * std::max({screenSide, static_cast<int>(layoutSize.cx), static_cast<int>(layoutSize.cy)});
    if (!IsUsableDpiChange(dpi, rect, largestSide)) return;
    SetDpi(dpi);
    ::SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CPaintManagerUI::AttachDialog(std::unique_ptr<CControlUI> root) {
    if (!root) return false;
    hot_ = nullptr;
    captured_ = nullptr;
    capture_.reset();
    toolTipTimer_.reset();
    root_ = std::move(root);
    root_->SetManager(this, nullptr);
    if (window_ != nullptr && initSize_.cx > 0 && initSize_.cy > 0) {
        const SIZE size = GetInitSize();
        ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    windowInitSent_ = false;
    // What the first paint shows is decoded while the window comes up.
    std::vector<std::wstring> files;
    root_->CollectImages(files);
    images_.Prefetch(files, scale_.Dpi());
    NeedUpdate();
    return true;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (notifier != nullptr && std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) {
        notifiers_.push_back(notifier);
    }
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void CPaintManagerUI::SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.type = type;
    msg.sender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    if (window_ != nullptr && ::GetCursorPos(&msg.mouse)) ::ScreenToClient(window_, &msg.mouse);
    // A notifier may add or remove notifiers while it is told.
    const std::vector<INotifyUI*> receivers = notifiers_;
    for (INotifyUI* notifier : receivers) {
        if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) notifier->Notify(msg);
    }
}

CControlUI* CPaintManagerUI::FindControl(std::wstring_view name) const {
    if (!root_ || name.empty()) return nullptr;
    CControlUI* found = nullptr;
    root_->ForEachControl([&](CControlUI& control) {
        if (found == nullptr && control.GetName() == name) found = &control;
    });
    return found;
}

CControlUI* CPaintManagerUI::FindControl(POINT point) {
    if (!root_) return nullptr;
    UpdateLayout();
    return root_->FindControlAt(point);
}

bool CPaintManagerUI::FaceInstalled(const std::wstring& face) {
    auto known = installedFaces_.find(face);
    if (known != installedFaces_.end()) return known->second;
    bool found = false;
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    {
        const base::ScopedGetDC screen(nullptr);
        ::EnumFontFamiliesExW(screen.get(), &wanted, &NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    }
    installedFaces_[face] = found;
    return found;
}

base::unique_hfont CPaintManagerUI::CreateFontOf(const FontEntry& entry, bool bold, bool italic, bool underline) const {
    LOGFONTW font = {};
    font.lfHeight = -scale_.Scale(entry.size);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    entry.face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return base::unique_hfont(::CreateFontIndirectW(&font));
}

int CPaintManagerUI::AddFont(const std::wstring& face, int size, bool bold, bool underline, bool italic,
                             bool isDefault) {
    FontEntry entry;
    entry.face = face;
    if (face.empty() || !FaceInstalled(face)) {
        if (!FallbackFontFace().empty()) entry.face = FallbackFontFace();
    }
    entry.size = size > 0 ? size : 12;
    entry.bold = bold;
    entry.underline = underline;
    entry.italic = italic;
    entry.font = CreateFontOf(entry, bold, italic, underline);
    fonts_.push_back(std::move(entry));
    const int index = static_cast<int>(fonts_.size()) - 1;
    if (isDefault) defaultFont_ = index;
    return index;
}

HFONT CPaintManagerUI::GetFont(int index) {
    if (index >= 0 && index < GetFontCount() && fonts_[static_cast<size_t>(index)].font) {
        return fonts_[static_cast<size_t>(index)].font.get();
    }
    if (defaultFont_ >= 0 && fonts_[static_cast<size_t>(defaultFont_)].font) {
        return fonts_[static_cast<size_t>(defaultFont_)].font.get();
    }
    if (!fallbackDefaultFont_) {
        FontEntry entry;
        entry.face = FallbackFontFace().empty() ? L"Tahoma" : FallbackFontFace();
        fallbackDefaultFont_ = CreateFontOf(entry, false, false, false);
    }
    return fallbackDefaultFont_.get();
}

HFONT CPaintManagerUI::GetStyledFont(int index, bool bold, bool italic, bool underline) {
    const int resolved = (index >= 0 && index < GetFontCount()) ? index : defaultFont_;
    if (resolved < 0) return GetFont(index);
    const FontEntry& entry = fonts_[static_cast<size_t>(resolved)];
    if (entry.bold == bold && entry.italic == italic && entry.underline == underline) return GetFont(resolved);
    auto key = std::make_tuple(resolved, bold, italic, underline);
    auto& font = styledFonts_[key];
    if (!font) font = CreateFontOf(entry, bold, italic, underline);
    return font.get();
}

HFONT CPaintManagerUI::GetUnderlinedFont(int index) {
    const int resolved = (index >= 0 && index < GetFontCount()) ? index : defaultFont_;
    if (resolved < 0) return GetFont(index);
    const FontEntry& entry = fonts_[static_cast<size_t>(resolved)];
    return GetStyledFont(resolved, entry.bold, entry.italic, true);
}

std::wstring CPaintManagerUI::GetFontFace(int index) const {
    const int resolved = (index >= 0 && index < GetFontCount()) ? index : defaultFont_;
    if (resolved < 0) return FallbackFontFace();
    return fonts_[static_cast<size_t>(resolved)].face;
}

void CPaintManagerUI::SetDefaultAttributeList(std::wstring_view name, std::wstring_view list) {
    defaultAttributes_[std::wstring(name)] = std::wstring(list);
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(std::wstring_view name) const {
    auto found = defaultAttributes_.find(std::wstring(name));
    return found != defaultAttributes_.end() ? found->second : std::wstring();
}

void CPaintManagerUI::Invalidate(const RECT& rect) {
    if (window_ != nullptr && rect.right > rect.left && rect.bottom > rect.top) ::InvalidateRect(window_, &rect, FALSE);
}

void CPaintManagerUI::NeedUpdate() {
    needLayout_ = true;
    if (window_ != nullptr) ::InvalidateRect(window_, nullptr, FALSE);
}

void CPaintManagerUI::UpdateLayout() {
    if (!needLayout_ || !root_ || window_ == nullptr) return;
    needLayout_ = false;
    RECT client = {};
    ::GetClientRect(window_, &client);
    // The tree is laid out in layout units; each control keeps its place
    // in device pixels too.
    root_->SetPos(scale_.Unscale(client));
    for (auto& [edit, control] : edits_) control->SyncNativeWindow(control->IsShown());
}

void CPaintManagerUI::PaintInto(HDC dc, const RECT& area) {
    const base::ScopedSaveDC restoreClip(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (root_) root_->DoPaint(dc, area);
    focus_.PaintMark(dc);
}

bool CPaintManagerUI::EnsureBackBuffer(int width, int height) {
    if (!backBuffer_.IsEmpty() && backBuffer_.Width() == width && backBuffer_.Height() == height) return true;
    return backBuffer_.Create(width, height);
}

void CPaintManagerUI::OnPaint() {
    UpdateLayout();
    if (!windowInitSent_) {
        windowInitSent_ = true;
        SendNotify(root_.get(), L"windowinit");
        UpdateLayout();  // the program may have shown or hidden controls
    }
    const base::ScopedPaint paint(window_);
    HDC dc = paint.dc();
    RECT client = {};
    ::GetClientRect(window_, &client);
    const RECT& area = paint.area();
    if (area.right > area.left && area.bottom > area.top) {
        if (EnsureBackBuffer(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1))) {
            PaintInto(backBuffer_.Dc(), area);
            ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, backBuffer_.Dc(),
                     area.left, area.top, SRCCOPY);
        } else {
            PaintInto(dc, area);
        }
        ++stats_.paints;
        stats_.pixels += static_cast<long long>(area.right - area.left) * (area.bottom - area.top);
    }
}

void CPaintManagerUI::SetHot(CControlUI* control) {
    if (control == hot_) return;
    CControlUI* previous = hot_;
    hot_ = control;
    if (previous != nullptr) previous->DoMouseEvent(MouseEvent{MouseEventType::Leave, POINT{}});
    if (hot_ != nullptr) hot_->DoMouseEvent(MouseEvent{MouseEventType::Enter, POINT{}});
    if (toolTip_) toolTip_->Hide();
    toolTipOwner_ = nullptr;
    if (hot_ != nullptr && !hot_->GetToolTip().empty()) {
        toolTipTimer_ = base::ScopedWindowTimer(window_, kToolTipTimer, kToolTipDelayMs);
    } else {
        toolTipTimer_.reset();
    }
}

void CPaintManagerUI::OnMouseMove(POINT point) {
    if (!trackingLeave_ && window_ != nullptr) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window_, 0};
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
    }
    if (captured_ != nullptr) {
        captured_->DoMouseEvent(MouseEvent{MouseEventType::Move, point});
        return;
    }
    SetHot(FindControl(point));
    // Controls with parts (a scroll bar) follow the mouse inside themselves.
    if (hot_ != nullptr) hot_->DoMouseEvent(MouseEvent{MouseEventType::Move, point});
}

void CPaintManagerUI::OnMouseLeave() {
    trackingLeave_ = false;
    if (captured_ == nullptr) SetHot(nullptr);
}

void CPaintManagerUI::OnButtonDown(POINT point) {
    if (toolTip_) toolTip_->Hide();
    toolTipTimer_.reset();
    CControlUI* target = FindControl(point);
    // A press outside the edit windows takes the keyboard from them.
    if (::GetFocus() != window_) ::SetFocus(window_);
    focus_.OnMousePress(target);
    if (target == nullptr || !target->IsEnabled() || !target->WantsMouse()) return;
    SetHot(target);
    captured_ = target;
    if (!capture_) capture_ = base::ScopedMouseCapture(window_);
    target->DoMouseEvent(MouseEvent{MouseEventType::ButtonDown, point});
}

void CPaintManagerUI::OnButtonUp(POINT point) {
    CControlUI* target = captured_;
    if (target == nullptr) return;
    captured_ = nullptr;
    capture_.reset();
    // The click may run program code that changes the tree: `target` is not
    // used after this.
    target->DoMouseEvent(MouseEvent{MouseEventType::ButtonUp, point});
    SetHot(FindControl(point));
}

// The system gave the mouse to another window: the pressed control hears of
// a release outside itself, and there is nothing left to release.
void CPaintManagerUI::OnCaptureLost() {
    capture_.reset();
    CControlUI* target = captured_;
    if (target == nullptr) return;
    captured_ = nullptr;
    target->DoMouseEvent(MouseEvent{MouseEventType::ButtonUp, POINT{LONG_MIN, LONG_MIN}});
}

void CPaintManagerUI::ShowToolTip() {
    toolTipTimer_.reset();
    if (hot_ == nullptr || hot_->GetToolTip().empty() || captured_ != nullptr) return;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    toolTipOwner_ = hot_;
    const POINT offset = scale_.Scale(POINT{12, 20});
    if (!toolTip_) toolTip_ = std::make_unique<ToolTipWindow>();
    toolTip_->Show(window_, hot_->GetToolTip(), POINT{cursor.x + offset.x, cursor.y + offset.y}, GetFont(-1),
                   scale_);
}

std::wstring CPaintManagerUI::GetShownToolTip() const {
    return toolTip_ && toolTip_->IsShowing() ? toolTip_->Text() : std::wstring();
}

void CPaintManagerUI::ForgetControl(CControlUI* control) {
    focus_.Forget(control);
    accessible_.Forget(control);
    if (hot_ == control) {
        hot_ = nullptr;
        toolTipTimer_.reset();  // it was armed for this control's tooltip
    }
    if (captured_ == control) {
        captured_ = nullptr;
        capture_.reset();
    }
    if (toolTipOwner_ == control) {
        toolTipOwner_ = nullptr;
        if (toolTip_) toolTip_->Hide();
    }
    for (auto it = edits_.begin(); it != edits_.end();) {
        if (it->second == control) it = edits_.erase(it);
        else ++it;
    }
}

void CPaintManagerUI::RegisterEditWindow(HWND edit, CRichEditUI* control) { edits_[edit] = control; }

void CPaintManagerUI::UnregisterEditWindow(HWND edit) { edits_.erase(edit); }

bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (window_ == nullptr) return false;
    switch (message) {
    // Only watched: the system's own handling follows.
    case WM_SETFOCUS:
        focus_.OnHostFocus();
        return false;
    case WM_DESTROY:
        OnDestroy();
        return false;
    // Each family acts only on messages of its own.
    default:
        return OnAccessibilityMessage(message, wParam, lParam, result) ||
               OnPaintOrSizeMessage(message, wParam, lParam, result) ||
               OnMouseMessage(message, wParam, lParam, result) ||
               OnEditWindowMessage(message, wParam, lParam, result) ||
               OnKeyboardMessage(message, wParam, lParam, result);
    }
}

bool CPaintManagerUI::OnAccessibilityMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (accessible_.OnMessage(message)) {
        result = 0;
        return true;
    }
    if (message == WM_GETOBJECT) return accessible_.OnGetObject(wParam, lParam, result);
    return false;
}

bool CPaintManagerUI::OnPaintOrSizeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_PAINT:
        if (!root_) return false;
        OnPaint();
        result = 0;
        return true;
    case WM_PRINTCLIENT: {
        if (!root_) return false;
        UpdateLayout();
        RECT client = {};
        ::GetClientRect(window_, &client);
        PaintInto(reinterpret_cast<HDC>(wParam), client);
        result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        if (!root_) return false;
        result = 1;  // everything is painted in WM_PAINT, from the back buffer
        return true;
    case WM_SIZE:
        if (root_) NeedUpdate();
        return false;
    case WM_GETMINMAXINFO:
        ApplyTrackSizes(reinterpret_cast<MINMAXINFO*>(lParam));
        return false;
    case kDpiChangedMessage:
        OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

void CPaintManagerUI::ApplyTrackSizes(MINMAXINFO* info) const {
    if (info == nullptr) return;
    const SIZE minimum = GetMinInfo(), maximum = GetMaxInfo();
    if (minimum.cx > 0) info->ptMinTrackSize.x = minimum.cx;
    if (minimum.cy > 0) info->ptMinTrackSize.y = minimum.cy;
    if (maximum.cx > 0) info->ptMaxTrackSize.x = maximum.cx;
    if (maximum.cy > 0) info->ptMaxTrackSize.y = maximum.cy;
}

// The mouse, and the hovered control's tooltip that waits on a timer.
bool CPaintManagerUI::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_MOUSEMOVE:
        OnMouseMove(PointOf(lParam));
        return false;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(PointOf(lParam));
        return false;
    case WM_LBUTTONUP:
        OnButtonUp(PointOf(lParam));
        return false;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window_) OnCaptureLost();
        return false;
    case WM_TIMER:
        if (wParam != kToolTipTimer) return false;
        ShowToolTip();
        result = 0;
        return true;
    default:
        return false;
    }
}

// What the native edit windows of the tree tell their parent: their colours,
// their focus and their changes. Messages of other child windows are left
// alone.
bool CPaintManagerUI::OnEditWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC && message != WM_COMMAND) return false;
    auto found = edits_.find(reinterpret_cast<HWND>(lParam));
    if (found == edits_.end()) return false;
    CRichEditUI* control = found->second;
    if (message != WM_COMMAND) {
        result = reinterpret_cast<LRESULT>(control->PrepareEditColors(reinterpret_cast<HDC>(wParam)));
        return true;
    }
    if (HIWORD(wParam) == EN_SETFOCUS) {
        focus_.OnEditFocus(control);
        return false;
    }
    if (HIWORD(wParam) != EN_CHANGE) return false;
    SendNotify(control, L"textchanged");
    result = 0;
    return true;
}

bool CPaintManagerUI::OnKeyboardMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_KEYDOWN:
        if (!focus_.OnKeyDown(wParam, lParam)) return false;
        result = 0;
        return true;
    case WM_KEYUP:
        if (!focus_.OnKeyUp(wParam)) return false;
        result = 0;
        return true;
    case WM_SYSKEYDOWN:
        focus_.ShowMark();
        return false;
    default:
        return false;
    }
}

// What must not outlive the window goes with it.
void CPaintManagerUI::OnDestroy() {
    accessible_.Disconnect();
    toolTipTimer_.reset();
    toolTip_.reset();
    capture_.reset();  // a pressed control hears of it as a lost capture
    // The edit windows go with the window; their controls must not touch them.
    for (auto& [edit, control] : edits_) control->ForgetEditWindow();
    edits_.clear();
}

}  // namespace uikit
