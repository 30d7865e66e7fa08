// What the wizard's window shows, read back from the screen: enough to tell
// which texts and choice boxes a page draws where.
#pragma once

#include <windows.h>

#include <vector>

namespace wizard_e2e {

class PagePicture {
public:
    // Raises the window above all others, repaints it and copies its client
    // area from the screen; false when that could not be done (the window
    // stayed covered, say). Of a window reaching beyond the screen, the part
    // on it is copied (the rest counts as neither ink nor brightness).
    bool Take(HWND window);

    // "Ink": pixels clearly darker than the light page background (text,
    // choice-box frames). Rectangles in client coordinates.
    int InkCount(const RECT& area) const;
    // Width of the box around the ink in `area`; 0 when there is none.
    int InkWidth(const RECT& area) const;
    // Mean brightness (0 to 255) of the pixels in `area`.
    int MeanLuma(const RECT& area) const;

private:
    bool IsInk(int x, int y) const;
    int Luma(int x, int y) const;  // -1 outside the picture
    int width_ = 0;
    int height_ = 0;
    RECT onScreen_ = {};  // client coordinates
    std::vector<DWORD> pixels_;  // 0x00RRGGBB, top row first
};

}  // namespace wizard_e2e
