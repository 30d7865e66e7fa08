#include "machine/display_modes.h"

#include <windows.h>

#include <algorithm>

namespace machine {

LargestDisplayMode FindLargestDisplayMode() {
    LargestDisplayMode largest;
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;  // 220 bytes
    for (DWORD number = 0; ::EnumDisplaySettingsExW(nullptr, number, &mode, 0); ++number) {
        largest.height = std::max<unsigned>(largest.height, mode.dmPelsHeight);
        largest.width = std::max<unsigned>(largest.width, mode.dmPelsWidth);
    }
    return largest;
}

}  // namespace machine
