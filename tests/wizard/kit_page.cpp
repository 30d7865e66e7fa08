/*
 * Lays out and paints one wizard page into memory and keeps what the tests compare. The
 * constructor does all the work: it loads the shared skin, builds the frame, shows the page,
 * paints it, then copies out pixels and the control report. A step that fails returns early and
 * leaves the report empty, which is what Ready() looks at.
 */
#include "tests/wizard/kit_page.h"

#include "base/unique_handle.h"
#include "uikit/control_report.h"
#include "uikit/dialog_builder.h"
#include "uikit/memory_canvas.h"
#include "uikit/module_resources.h"
#include "uikit/paint_manager.h"
#include "wizard/wizard_pages.h"

namespace wizard_e2e {

namespace {

constexpr SIZE kLayoutSize = {800, 495};

// The skin and font are the program's, loaded once for the test process:
// every copy the tests run carries the same. The kit reads the skin where
// the loaded program holds it, so the program stays loaded.
bool UseProgramSkin(const std::wstring& program) {
    static base::unique_hfont_resource font;
    static base::unique_hmodule module;
    // Once a module is loaded, later calls succeed without looking at their path.
    if (module) return true;
    module.reset(::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module || !uikit::UseResourceArchive(module.get(), L"ZIPRES", 101)) {
        // Letting go of the module makes the next call try again instead of taking the early
        // return.
        module.reset();
        return false;
    }
    font = uikit::RegisterFallbackFont(module.get(), L"FONTRES", 103);
    return true;
}

RECT RectOf(const Json::Value& rect) {
    return RECT{rect["left"].asInt(), rect["top"].asInt(), rect["right"].asInt(), rect["bottom"].asInt()};
}

}  // namespace

KitPage::KitPage(const std::wstring& program, int page, int dpi) : page_(page) {
    if (!UseProgramSkin(program)) return;
    uikit::CPaintManagerUI manager;
    manager.SetDpi(dpi);
    uikit::CDialogBuilder builder;
    if (!manager.AttachDialog(builder.Create(L"UninstallFrame.xml", nullptr, &manager))) return;
    wizard::HideEmptyGameLinks(manager);
    wizard::ShowWizardPage(manager, page);
    if (uikit::CControlUI* close = manager.FindControl(L"UninstallBtnClose")) close->SetEnabled(page != 3);
    manager.GetRoot()->SetPos(RECT{0, 0, kLayoutSize.cx, kLayoutSize.cy});

    // The layout size counts at 96 dpi, and the division drops fractions: at 144 dpi, 800 x 495
    // becomes 1200 x 742.
    width_ = kLayoutSize.cx * dpi / 96;
    height_ = kLayoutSize.cy * dpi / 96;
    uikit::MemoryCanvas canvas;
    if (!canvas.Create(width_, height_)) return;
    manager.PaintInto(canvas.Dc(), RECT{0, 0, width_, height_});
    ::GdiFlush();
    // Copied because the canvas ends with the constructor; the flush before it completes batched
    // GDI drawing.
    pixels_.assign(canvas.Pixels(), canvas.Pixels() + static_cast<size_t>(width_) * height_);

    report_ = uikit::DescribeNamedControls(manager);
    for (const Json::Value& entry : report_) {
        if (entry["class"].asString() != "ButtonUI" || !entry["visible"].asBool()) continue;
        buttons_.push_back(Control{entry["name"].asString(), RectOf(entry["device"])});
    }
}

RECT KitPage::DeviceRect(const std::string& name) const {
    for (const Json::Value& entry : report_) {
        // The first entry wins if a name occurs twice.
        if (entry["name"].asString() == name) return RectOf(entry["device"]);
    }
    return RECT{};
}

}  // namespace wizard_e2e
