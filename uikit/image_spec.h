// An image attribute of a layout: either a bare archive path, or key='value'
// pairs: file (path, "\" or "/"), source (l,t,r,b cut from the file), dest
// (l,t,r,b inside the control), corner (l,t,r,b borders kept unstretched),
// xtiled / ytiled ('true' repeats the image instead of stretching it).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "uikit/dpi_scale.h"

namespace uikit {

class ImageCache;

struct ImageSpec {
    std::wstring file;
    RECT source = {};
    bool hasSource = false;
    RECT dest = {};
    bool hasDest = false;
    RECT corner = {};
    bool xtiled = false;
    bool ytiled = false;

    bool IsEmpty() const { return file.empty(); }
};

ImageSpec ParseImageSpec(std::wstring_view text);

// Draws the image into `bounds` (the control's rectangle, device pixels).
// Source, dest and corner are layout units: they are scaled, and the image
// is taken at that scale. False when the image cannot be loaded: nothing is
// drawn then.
bool DrawImage(HDC dc, ImageCache& cache, const RECT& bounds, const ImageSpec& spec,
               const DpiScale& scale = DpiScale());

}  // namespace uikit
