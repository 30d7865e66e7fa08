// Layout units to device pixels and back, and which image set a scale takes.
#include <gtest/gtest.h>

#include "tests/uikit/skin_fixture.h"
#include "uikit/dpi_scale.h"

namespace {

using uikit::DpiScale;
using uikit::ImageSet;

// Checks the conversion between layout units, where 96 dpi means 100 %, and device pixels, and
// then the choice of an image set and its file path. Scaling rounds down, and scaling back has to
// undo that well enough for a window size to survive the round trip. Most tests walk a table and
// print the row's description or dpi when it fails. No window or skin is needed, since the results
// depend on the arguments alone.
struct ScaleCase {
    const char* behaviour;
    int dpi;
    int layout;
    int device;
};

// The value is layout * dpi / 96, rounded towards minus infinity. 35 at 144 dpi is 52.5 and gives
// 52, while -35 is -52.5 and gives -53, where plain integer division would give -52.
const ScaleCase kScaleCases[] = {
    {"100 % leaves every value", 96, 35, 35},
    {"150 % of an even value is exact", 144, 110, 165},
    {"150 % of an odd value rounds down", 144, 35, 52},
    {"200 % doubles", 192, 495, 990},
    {"125 % rounds down", 120, 14, 17},
    {"175 % rounds down", 168, 101, 176},
    {"a negative value rounds down too", 144, -35, -53},
    {"zero stays zero", 192, 0, 0},
    {"no dpi means 100 %", 0, 42, 42},
};

TEST(DpiScale, LayoutUnitsToDevicePixels) {
    for (const auto& c : kScaleCases) EXPECT_EQ(DpiScale(c.dpi).Scale(c.layout), c.device) << c.behaviour;
}

// At 144 dpi the edges 35 and 70 become 52 and 105, so the second square is 53 wide. Scaling the
// width 35 by itself would give 52 and leave a gap of one pixel.
TEST(DpiScale, RectanglesScaleEdgeByEdgeSoNeighboursStayNeighbours) {
    const DpiScale scale(144);
    const RECT left = scale.Scale(RECT{0, 0, 35, 35});
    const RECT right = scale.Scale(RECT{35, 0, 70, 35});
    EXPECT_EQ(left, (RECT{0, 0, 52, 52}));
    EXPECT_EQ(right, (RECT{52, 0, 105, 52}));
    EXPECT_EQ(left.right, right.left);
}

TEST(DpiScale, WindowSizesComeBackFromDevicePixels) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
        const DpiScale scale(dpi);
        for (int size : {1, 35, 110, 385, 495, 800}) {
            // Compared in device pixels: 35 at 144 dpi is 52, and 52 * 96 / 144 is 34.67. Unscale
            // must return 35, since 34 would scale to 51 and the window would shrink.
            EXPECT_EQ(scale.Scale(scale.Unscale(scale.Scale(size))), scale.Scale(size)) << dpi << " dpi, " << size;
        }
    }
    EXPECT_EQ(DpiScale(144).Unscale(RECT{0, 0, 1200, 742}), (RECT{0, 0, 800, 495}));
    EXPECT_EQ(DpiScale(192).Unscale(RECT{0, 0, 1600, 990}), (RECT{0, 0, 800, 495}));
}

// At 72 dpi a line of 1 would be 0.75 and round down to nothing, so it is kept at 1. A thickness
// of 0 means no line and stays 0.
TEST(DpiScale, ThicknessStaysVisible) {
    EXPECT_EQ(DpiScale(72).ScaleThickness(1), 1);
    EXPECT_EQ(DpiScale(192).ScaleThickness(1), 2);
    EXPECT_EQ(DpiScale(144).ScaleThickness(0), 0);
}

// Images are shrunk rather than enlarged where possible: 120 dpi takes the 150 % set. Above 192
// dpi no larger set exists, so 288 stays with Double.
TEST(ImageSets, EachScaleTakesItsOwnSetOrTheNearestLargerOne) {
    const struct {
        int dpi;
        ImageSet set;
    } cases[] = {
        {72, ImageSet::Normal},       {96, ImageSet::Normal},  {120, ImageSet::OneAndAHalf},
        {144, ImageSet::OneAndAHalf}, {168, ImageSet::Double}, {192, ImageSet::Double},
        {288, ImageSet::Double},
    };
    for (const auto& c : cases) EXPECT_EQ(uikit::ImageSetFor(c.dpi), c.set) << c.dpi << " dpi";
}

// The mark goes on the first folder, and the separators stay as written. A path without a folder
// is marked before its extension, or at its end if it has none.
TEST(ImageSets, ASetKeepsItsImagesUnderTheLayoutsOwnPathMarked) {
    const struct {
        const wchar_t* path;
        ImageSet set;
        const wchar_t* expected;
    } cases[] = {
        {L"image\\Checkbox.png", ImageSet::Normal, L"image\\Checkbox.png"},
        {L"image\\Checkbox.png", ImageSet::OneAndAHalf, L"image@1.5x\\Checkbox.png"},
        {L"image/sub/Checkbox.png", ImageSet::Double, L"image@2x/sub/Checkbox.png"},
        {L"Checkbox.png", ImageSet::Double, L"Checkbox@2x.png"},
        {L"Checkbox", ImageSet::OneAndAHalf, L"Checkbox@1.5x"},
        {L"", ImageSet::Double, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uikit::ImageSetPath(c.path, c.set), c.expected);
    }
}

}  // namespace
