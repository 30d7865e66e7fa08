// The largest height and width among the display modes of the current
// display device.
#pragma once

namespace machine {

struct LargestDisplayMode {
    unsigned height = 0;  // 0 when no mode is listed
    unsigned width = 0;
};

LargestDisplayMode FindLargestDisplayMode();

}  // namespace machine
