// Layout units and device pixels. Layouts, fonts and image rectangles are
// written for a 96-dpi screen (one layout unit = one pixel at 100 %); a
// window on a screen of another scale lays out in layout units and draws,
// hit-tests and sizes itself in device pixels, each edge of a rectangle
// scaled on its own so that neighbours stay neighbours without a gap.
//
// The skin carries its images in three sets, drawn for 100 %, 150 % and
// 200 %; a window takes the set of its scale, or the nearest larger one,
// reduced to its scale.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace uikit {

inline constexpr int kLayoutDpi = 96;

class DpiScale {
public:
    DpiScale() = default;
    // A dpi of 0 or less means the layout's own 96.
    explicit DpiScale(int dpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

    int Dpi() const { return dpi_; }
    bool IsIdentity() const { return dpi_ == kLayoutDpi; }

    // Layout units to device pixels, rounded down (negative values too, so
    // that an edge moves the same way whichever side of 0 it lies).
    int Scale(int layoutUnits) const;
    RECT Scale(const RECT& layout) const;
    SIZE Scale(SIZE layout) const;
    POINT Scale(POINT layout) const;
    // A width in layout units that must stay visible (a border, a line):
    // at least one pixel when it is at least one unit.
    int ScaleThickness(int layoutUnits) const;

    // Device pixels to the fewest layout units that reach them, so that
    // Scale(Unscale(n)) gives n back for every n that Scale gives (a window
    // sized from its layout is laid out in that very layout size).
    int Unscale(int devicePixels) const;
    RECT Unscale(const RECT& device) const;

    bool operator==(const DpiScale& other) const { return dpi_ == other.dpi_; }
    bool operator!=(const DpiScale& other) const { return dpi_ != other.dpi_; }

private:
    int dpi_ = kLayoutDpi;
};

// The image sets of a skin, by the dpi they were drawn for.
enum class ImageSet { Normal, OneAndAHalf, Double };

// The smallest set drawn for at least this dpi; the double set above 192.
ImageSet ImageSetFor(int dpi);
int ImageSetDpi(ImageSet set);

// Where a set keeps an image named by its 100 % path: the first folder gets
// the set's mark ("image\Name.png" -> "image@2x\Name.png"); a file outside
// any folder gets it before its extension ("Name@2x.png"). The 100 % set is
// the path itself.
std::wstring ImageSetPath(std::wstring_view path, ImageSet set);

}  // namespace uikit
