// The yardstick: the least a Win32 program does to show an 800 x 495 window
// (at the screen's scale: 1600 x 990 at 200 %) and paint it once.
#include <windows.h>

#include "base/unique_handle.h"
#include "bench/uikit_first_paint/first_paint_signal.h"

namespace {

bool gPainted = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        {
            const base::ScopedPaint paint(window);
            ::FillRect(paint.dc(), &paint.area(), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        }
        if (!gPainted) {
            gPainted = true;
            bench::MarkStep("painted");
            bench::SignalFirstPaint();
            ::PostQuitMessage(0);
        }
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    bench::MarkStep("entry");
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"MinimalWindow";
    ::RegisterClassExW(&wc);
    int dpi = 96;
    {
        const base::ScopedGetDC screen(nullptr);
        if (screen.get() != nullptr && ::GetDeviceCaps(screen.get(), LOGPIXELSX) > 0) {
            dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
        }
    }
    bench::MarkStep("display up");
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"minimal", WS_POPUP | WS_VISIBLE, 112, 136, 800 * dpi / 96,
                                    495 * dpi / 96, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    bench::MarkStep("window created");
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
