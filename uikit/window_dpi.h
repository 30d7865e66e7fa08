// The dots per inch a window is drawn at: GetDpiForWindow where the system
// has it (Windows 10 1607 and later; looked up at run time so the program
// still starts on older systems), else the screen's LOGPIXELSX.
#pragma once

#include <windows.h>

namespace uikit {

int WindowDpi(HWND window);
// The screen's dpi, as a DPI-aware program of the system sees it.
int SystemDpi();
// True when the running system offers GetDpiForWindow.
bool HasPerWindowDpi();

}  // namespace uikit
