/*
 * Finds the dpi for a window by trying the per-window function first and the screen's value next,
 * with kLayoutDpi as the last resort.
 */
#include "uikit/window_dpi.h"

#include "base/unique_handle.h"
#include "uikit/dpi_scale.h"

namespace uikit {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Looked up once, on the first call; a null result is kept too, so callers must test it.
GetDpiForWindowFunction PerWindowDpiFunction() {
    // user32 is loaded in every program with a window: no reference is kept.
    static const GetDpiForWindowFunction function = [] {
        HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
        return user32 != nullptr
                   ? reinterpret_cast<GetDpiForWindowFunction>(::GetProcAddress(user32, "GetDpiForWindow"))
                   : nullptr;
    }();
    return function;
}

}  // namespace

bool HasPerWindowDpi() { return PerWindowDpiFunction() != nullptr; }

int SystemDpi() {
    const base::ScopedGetDC screen(nullptr);
    const int dpi = screen.get() != nullptr ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : kLayoutDpi;
}

int WindowDpi(HWND window) {
    if (window != nullptr) {
        if (GetDpiForWindowFunction function = PerWindowDpiFunction()) {
            const UINT dpi = function(window);
            // Zero is the answer for an invalid window, so the system value is used instead.
            if (dpi > 0) return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

}  // namespace uikit
