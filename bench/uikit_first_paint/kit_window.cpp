// The measured program: what the wizard does before the user sees page 1 -
// read the skin archive from its own resources, register the font, start
// decoding page 1's images, build the layouts and paint the window once.
//
//   uikit_kit_window.exe <event name> [--hover] [--warm-fonts]
//
// With --hover it then moves the mouse across the page's buttons and prints
// how much of the window each step repainted. --warm-fonts prepares the
// system's fonts on a thread of their own (uikit::PrepareFontsInBackground),
// which uninst.exe does not do; without it they are prepared on first use,
// on the UI thread, as in uninst.exe.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "bench/uikit_first_paint/first_paint_signal.h"
#include "uikit/first_paint_prefetch.h"
#include "uikit/layout_window.h"
#include "uikit/module_resources.h"
#include "uikit/resources.h"
#include "uikit/window_dpi.h"

namespace {

class KitWindow : public uikit::CLayoutWindow {
public:
    KitWindow() : CLayoutWindow(L"UninstallFrame.xml") {}
    bool hoverReport = false;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CLayoutWindow::HandleMessage(message, wParam, lParam);
        if (message == WM_PAINT && !painted_) {
            painted_ = true;
            bench::MarkStep("painted");
            bench::SignalFirstPaint();
            if (hoverReport) ReportHover();
            // Ends without destroying the window: measured is the start only.
            ::PostQuitMessage(0);
        }
        return result;
    }

private:
    // Moves across the caption buttons and the two buttons of page 1, with
    // stops on the empty background between them.
    void ReportHover() {
        uikit::CPaintManagerUI& manager = PaintManager();
        const wchar_t* names[] = {L"UninstallBtnMin", L"UninstallBtnClose", L"CloseUnistall01", L"UninstallNextStep"};
        manager.ResetPaintStats();
        int moves = 0;
        for (const wchar_t* name : names) {
            uikit::CControlUI* control = manager.FindControl(name);
            if (control == nullptr) continue;
            const RECT& r = control->GetPos();
            const POINT stops[] = {{r.left + 2, r.top + 2}, {(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                                   {r.right + 4, r.bottom + 4}};
            for (const POINT& p : stops) {
                ::SendMessageW(GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
                ::UpdateWindow(GetHWND());
                ++moves;
            }
        }
        const auto& stats = manager.GetPaintStats();
        RECT client = {};
        ::GetClientRect(GetHWND(), &client);
        const long long full = static_cast<long long>(client.right) * client.bottom;
        std::printf("hover: %d mouse moves over 4 buttons, %d paints, %lld pixels repainted "
                    "(a full repaint each time would be %lld; %.1f%%)\n",
                    moves, stats.paints, stats.pixels, full * moves, 100.0 * stats.pixels / (full * moves));
        std::fflush(stdout);
    }

    bool painted_ = false;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    bench::MarkStep("entry");
    uikit::SetInstance(instance);
    uikit::SetResourcePath(uikit::InstancePath());
    if (!uikit::UseResourceArchive(instance, L"ZIPRES", 101)) return 1;
    bench::MarkStep("skin archive set");
    base::unique_hfont_resource font = uikit::RegisterFallbackFont(instance, L"FONTRES", 103);
    if (std::wcsstr(commandLine, L"--warm-fonts") != nullptr) uikit::PrepareFontsInBackground();
    bench::MarkStep("font registered");
    // The prefetch asks for the screen's dpi: the first call into the
    // display, which brings the display driver up. Marked apart.
    const int dpi = uikit::SystemDpi();
    bench::MarkStep("display up");
    uikit::PrefetchLayoutImages(L"UninstallFrame.xml", dpi);
    bench::MarkStep("decodes started");

    KitWindow window;
    window.hoverReport = std::wcsstr(commandLine, L"--hover") != nullptr;
    if (window.Create(nullptr, L"uninstall", WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 112, 136, 800, 495) ==
        nullptr) {
        return 1;
    }
    bench::MarkStep("window created");
    window.ShowWindow(SW_SHOW);
    bench::MarkStep("window shown");
    uikit::CWindowWnd::MessageLoop();
    return 0;
}
