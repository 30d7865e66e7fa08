#include "tests/wizard/page_picture.h"

#include <algorithm>

#include "base/unique_handle.h"

namespace wizard_e2e {

namespace {
constexpr int kInkLuma = 160;  // the page background is above 200 everywhere
}

namespace {
constexpr DWORD kUncoverWaitMs = 30000;

// The part of the client area that lies on the screen, in client
// coordinates (a window at 200 % is larger than the test's screen); empty
// when none does.
RECT OnScreenPart(HWND window, const RECT& client) {
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    const RECT screenArea = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const RECT windowArea = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    RECT shown = {};
    if (!::IntersectRect(&shown, &screenArea, &windowArea)) return RECT{};
    ::OffsetRect(&shown, -origin.x, -origin.y);
    return shown;
}

// True when every point of a grid over the area (client coordinates)
// belongs to the window (or a child of it): nothing of another window lies
// on top.
bool Uncovered(HWND window, const RECT& area) {
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            POINT at = {area.left + width * (2 * column + 1) / 16, area.top + height * (2 * row + 1) / 16};
            ::ClientToScreen(window, &at);
            HWND hit = ::WindowFromPoint(at);
            if (hit == nullptr || ::GetAncestor(hit, GA_ROOT) != window) return false;
        }
    }
    return true;
}

// Keeps the window above every other (other programs' windows may open on
// the same desktop meanwhile) while the picture is taken.
class RaisedWindow {
public:
    explicit RaisedWindow(HWND window) : window_(window) { Place(HWND_TOPMOST); }
    ~RaisedWindow() { Place(HWND_NOTOPMOST); }
    RaisedWindow(const RaisedWindow&) = delete;
    RaisedWindow& operator=(const RaisedWindow&) = delete;

private:
    void Place(HWND after) { ::SetWindowPos(window_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
    HWND window_;
};
}  // namespace

bool PagePicture::Take(HWND window) {
    const RaisedWindow raised(window);
    RECT client = {};
    if (!::GetClientRect(window, &client)) return false;
    onScreen_ = OnScreenPart(window, client);
    if (::IsRectEmpty(&onScreen_)) return false;
    const DWORD start = ::GetTickCount();
    while (!Uncovered(window, onScreen_)) {
        if (::GetTickCount() - start >= kUncoverWaitMs) return false;
        ::Sleep(20);
    }
    // The paint is sent to the window's thread, which puts what it painted
    // on the screen when it next runs out of messages: two messages handled
    // after the paint show that it has.
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int round = 0; round < 2; ++round) {
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result)) return false;
    }
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);

    const base::ScopedGetDC screen(nullptr);
    const base::unique_hdc memory(::CreateCompatibleDC(screen.get()));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const base::unique_hbitmap bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return false;
    const base::ScopedSelectObject selectBitmap(memory.get(), bitmap.get());
    // Only what lies on the screen can be copied (X refuses a rectangle that
    // reaches beyond it): the rest of the picture reads as nothing.
    const bool copied = ::BitBlt(memory.get(), onScreen_.left, onScreen_.top, onScreen_.right - onScreen_.left,
                                 onScreen_.bottom - onScreen_.top, screen.get(), origin.x + onScreen_.left,
                                 origin.y + onScreen_.top, SRCCOPY) != FALSE;
    ::GdiFlush();
    if (copied) std::copy_n(static_cast<const DWORD*>(bits), pixels_.size(), pixels_.begin());
    return copied;
}

int PagePicture::Luma(int x, int y) const {
    if (x < onScreen_.left || y < onScreen_.top || x >= onScreen_.right || y >= onScreen_.bottom) return -1;
    const DWORD pixel = pixels_[static_cast<size_t>(y) * width_ + x];
    const int r = (pixel >> 16) & 0xFF;
    const int g = (pixel >> 8) & 0xFF;
    const int b = pixel & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

bool PagePicture::IsInk(int x, int y) const {
    const int luma = Luma(x, y);
    return luma >= 0 && luma < kInkLuma;
}

int PagePicture::MeanLuma(const RECT& area) const {
    long long sum = 0;
    long long count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const int luma = Luma(x, y);
            if (luma < 0) continue;
            sum += luma;
            ++count;
        }
    }
    return count > 0 ? static_cast<int>(sum / count) : 0;
}

int PagePicture::InkCount(const RECT& area) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) count += IsInk(x, y) ? 1 : 0;
    }
    return count;
}

int PagePicture::InkWidth(const RECT& area) const {
    int left = area.right;
    int right = area.left - 1;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!IsInk(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right >= left ? right - left + 1 : 0;
}

}  // namespace wizard_e2e
