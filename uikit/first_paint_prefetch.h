// The images of a window's first paint, decoded while the system is still
// creating the window. Creating a top-level window takes a good part of the
// start-up on some systems (the font machinery comes up on first use), and
// at 200 % the window's large images take about as long to decode: done side
// by side, the decodes no longer stand between the window and its first
// paint.
#pragma once

#include <string_view>

namespace uikit {

// Builds the layout without a window (no fonts, no builder callback) and
// starts decoding, on worker threads, the images its visible controls show,
// drawn for `dpi` (0: the screen's); the window that builds the same layout
// at that dpi takes the decodes over. Call after the archive is set and
// before the window is created, on the thread that will own the window.
// Decodes of an earlier call that no window took are dropped, also when the
// layout cannot be built.
void PrefetchLayoutImages(std::wstring_view layoutName, int dpi = 0);

}  // namespace uikit
