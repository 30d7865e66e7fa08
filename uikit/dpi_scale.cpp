/*
 * Converts between layout units and device pixels in whole numbers, and chooses and names the
 * image set for a dpi. Scaling rounds down and unscaling rounds up; changing either one breaks the
 * round trip between them.
 */
#include "uikit/dpi_scale.h"

namespace uikit {

namespace {

// Rounds towards minus infinity; `divisor` > 0.
long long FloorDiv(long long value, long long divisor) {
    const long long quotient = value / divisor;
    // C++ division cuts towards zero, so a negative value with a remainder needs one less: -600 /
    // 96 gives -6, and the floor is -7.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

const wchar_t* SetMark(ImageSet set) {
    switch (set) {
    case ImageSet::OneAndAHalf: return L"@1.5x";
    case ImageSet::Double: return L"@2x";
    case ImageSet::Normal: break;
    }
    return L"";
}

}  // namespace

int DpiScale::Scale(int layoutUnits) const {
    // The product is formed in 64 bits so that it cannot overflow. At 144 dpi, 5 units give 720 /
    // 96, which is 7 pixels.
    return static_cast<int>(FloorDiv(static_cast<long long>(layoutUnits) * dpi_, kLayoutDpi));
}

RECT DpiScale::Scale(const RECT& layout) const {
    return RECT{Scale(layout.left), Scale(layout.top), Scale(layout.right), Scale(layout.bottom)};
}

SIZE DpiScale::Scale(SIZE layout) const { return SIZE{Scale(layout.cx), Scale(layout.cy)}; }

POINT DpiScale::Scale(POINT layout) const { return POINT{Scale(layout.x), Scale(layout.y)}; }

int DpiScale::ScaleThickness(int layoutUnits) const {
    // Zero and negative values come back unscaled.
    if (layoutUnits <= 0) return layoutUnits;
    const int scaled = Scale(layoutUnits);
    return scaled > 0 ? scaled : 1;
}

int DpiScale::Unscale(int devicePixels) const {
    // The fewest units that reach the pixels: n * 96 / dpi rounded up.
    return static_cast<int>(-FloorDiv(-static_cast<long long>(devicePixels) * kLayoutDpi, dpi_));
}

RECT DpiScale::Unscale(const RECT& device) const {
    return RECT{Unscale(device.left), Unscale(device.top), Unscale(device.right), Unscale(device.bottom)};
}

// The limits are inclusive: 144 dpi still takes the 150 % set, 145 the double one.
ImageSet ImageSetFor(int dpi) {
    if (dpi <= ImageSetDpi(ImageSet::Normal)) return ImageSet::Normal;
    if (dpi <= ImageSetDpi(ImageSet::OneAndAHalf)) return ImageSet::OneAndAHalf;
    return ImageSet::Double;
}

int ImageSetDpi(ImageSet set) {
    switch (set) {
    case ImageSet::OneAndAHalf: return 144;
    case ImageSet::Double: return 192;
    case ImageSet::Normal: break;
    }
    return kLayoutDpi;
}

std::wstring ImageSetPath(std::wstring_view path, ImageSet set) {
    const std::wstring mark = SetMark(set);
    if (mark.empty() || path.empty()) return std::wstring(path);
    const size_t separator = path.find_first_of(L"\\/");
    // A path that begins with a separator has no folder name in front of it and falls through to
    // the extension rule.
    if (separator != std::wstring_view::npos && separator > 0) {
        return std::wstring(path.substr(0, separator)) + mark + std::wstring(path.substr(separator));
    }
    const size_t dot = path.rfind(L'.');
    // Without an extension the mark goes at the end: "Name" becomes "Name@2x".
    if (dot == std::wstring_view::npos || dot == 0) return std::wstring(path) + mark;
    return std::wstring(path.substr(0, dot)) + mark + std::wstring(path.substr(dot));
}

}  // namespace uikit
