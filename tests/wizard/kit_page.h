// A page of the wizard as the kit lays it out and paints it in the test's
// own process, from the skin and font of the program copy the test runs, at
// a given dpi: where the kit puts each control (its control report) and what
// it draws there, to hold a picture of the real window against.
#pragma once

#include <windows.h>

#include <json/value.h>

#include <string>
#include <vector>

namespace wizard_e2e {

class KitPage {
public:
    // Builds the frame from the program's skin, shows `page` as the wizard
    // does (with the close button off on page 3, as during the walk), lays
    // it out and paints it at `dpi`. Ready() tells whether all of that went.
    KitPage(const std::wstring& program, int page, int dpi);
    bool Ready() const { return !report_.empty(); }
    int Page() const { return page_; }

    // The shown buttons of the kit's report: name and device rectangle.
    struct Control {
        std::string name;
        RECT device;
    };
    const std::vector<Control>& ShownButtons() const { return buttons_; }
    // The device rectangle the report gives a named control; empty when it names none.
    RECT DeviceRect(const std::string& name) const;
    // 0x00RRGGBB of a client pixel as the kit painted it.
    DWORD Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Json::Value report_;
    std::vector<Control> buttons_;
    std::vector<DWORD> pixels_;
    int page_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace wizard_e2e
