/*
 * Keeps one pop-up window and reuses it for each tooltip. Show stores the text, font and margin,
 * makes the window if there is none, and sizes it to the measured text; WM_PAINT later draws from
 * the same stored values, so the text fits.
 */
#include "uikit/tooltip_window.h"

#include "base/unique_handle.h"

namespace uikit {

namespace {
constexpr int kMargin = 4;
}

void ToolTipWindow::Show(HWND owner, const std::wstring& text, POINT screen, HFONT font, const DpiScale& scale) {
    text_ = text;
    // The font is borrowed, not owned: it must outlive the showing, as painting selects it again.
    font_ = font;
    margin_ = scale.Scale(kMargin);
    if (GetHWND() == nullptr) {
        Create(owner, L"", WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, 0, 0, 0, 0);
        if (GetHWND() == nullptr) return;
    }
    RECT measured = {0, 0, scale.Scale(400), 0};
    {
        const base::ScopedGetDC dc(GetHWND());
        base::ScopedSelectObject selectFont(dc.get(), font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
        ::DrawTextW(dc.get(), text_.c_str(), static_cast<int>(text_.size()), &measured, DT_CALCRECT | DT_NOPREFIX);
    }
    // The margin counts on both sides, and the last 2 is a border pixel on each side: text 100
    // wide with a margin of 4 gives 110.
    const int width = measured.right - measured.left + 2 * margin_ + 2;
    const int height = measured.bottom - measured.top + 2 * margin_ + 2;
    ::SetWindowPos(GetHWND(), HWND_TOPMOST, screen.x, screen.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(GetHWND(), nullptr, TRUE);
    showing_ = true;
}

void ToolTipWindow::Hide() {
    if (showing_ && GetHWND() != nullptr) ::ShowWindow(GetHWND(), SW_HIDE);
    showing_ = false;
}

// The window's last messages still reach this object: its members are whole
// until the body has run.
ToolTipWindow::~ToolTipWindow() {
    if (GetHWND() != nullptr) ::DestroyWindow(GetHWND());
}

LRESULT ToolTipWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        // Lets the mouse through to the window of this thread beneath, so the tip doesn't take the
        // cursor from the control it describes.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        // A click must not take the activation from the owner's window.
        return MA_NOACTIVATE;
    case WM_PAINT: {
        const base::ScopedPaint paint(GetHWND());
        HDC dc = paint.dc();
        RECT client = {};
        ::GetClientRect(GetHWND(), &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_INFOBK));
        base::ScopedSelectObject selectFont(dc, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
        ::InflateRect(&client, -margin_, -margin_);
        ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &client, DT_NOPREFIX);
        return 0;
    }
    default:
        return DefaultHandling(message, wParam, lParam);
    }
}

}  // namespace uikit
