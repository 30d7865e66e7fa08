#include "uikit/layout_window.h"

#include <windowsx.h>

#include <cwchar>

#include "base/unique_handle.h"

namespace uikit {

LRESULT CaptionHitTest(CPaintManagerUI& manager, HWND window, LPARAM screenPoint) {
    POINT point = {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    ::ScreenToClient(window, &point);
    RECT client = {};
    ::GetClientRect(window, &client);
    const RECT& caption = manager.GetCaptionRect();
    if (point.x < client.left + caption.left || point.x >= client.right - caption.right) return HTCLIENT;
    if (point.y >= caption.top && point.y < caption.bottom) {
        CControlUI* control = manager.FindControl(point);
        if (control != nullptr && std::wcscmp(control->GetClass(), L"ButtonUI") != 0 &&
            std::wcscmp(control->GetClass(), L"OptionUI") != 0 && std::wcscmp(control->GetClass(), L"TextUI") != 0) {
            return HTCAPTION;
        }
    }
    return HTCLIENT;
}

void ApplyRoundCorner(const CPaintManagerUI& manager, HWND window) {
    const SIZE corner = manager.GetRoundCorner();
    if (corner.cx <= 0 && corner.cy <= 0) return;
    RECT bounds = {};
    ::GetWindowRect(window, &bounds);
    ::OffsetRect(&bounds, -bounds.left, -bounds.top);
    base::unique_hrgn region(
        ::CreateRoundRectRgn(0, 0, bounds.right + 1, bounds.bottom + 1, corner.cx, corner.cy));
    // Once set, the region belongs to the window and must not be deleted here.
    if (region && ::SetWindowRgn(window, region.get(), TRUE) != 0) region.release();
}

CLayoutWindow::CLayoutWindow(std::wstring layoutName, IDialogBuilderCallback* callback)
    : layoutName_(std::move(layoutName)), callback_(callback) {}

LRESULT CLayoutWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        if (!PrepareLayout()) return 0;
        paintManager_.Init(GetHWND());
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root = builder.Create(layoutName_, callback_, &paintManager_);
        buildError_ = builder.GetLastError();
        paintManager_.AttachDialog(std::move(root));
        OnLayoutReady();
        return 0;
    }
    case WM_NCHITTEST:
        return CaptionHitTest(paintManager_, GetHWND(), lParam);
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) ApplyRoundCorner(paintManager_, GetHWND());
        break;
    case WM_DESTROY: {
        LRESULT ignored = 0;
        paintManager_.MessageHandler(message, wParam, lParam, ignored);
        if (quitOnDestroy_) ::PostQuitMessage(0);
        return DefaultHandling(message, wParam, lParam);
    }
    default:
        break;
    }
    LRESULT result = 0;
    if (paintManager_.MessageHandler(message, wParam, lParam, result)) return result;
    return DefaultHandling(message, wParam, lParam);
}

}  // namespace uikit
