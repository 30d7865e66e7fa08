// The smooth resize that brings an image set to a scale in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "uikit/image_resample.h"

namespace {

using uikit::ResamplePixels;

// Checks the resize on small images built in memory, with 32-bit pixels whose top byte is alpha.
// ResamplePixels takes the source with its size and the target size, and returns a vector of width
// * height pixels. Channel picks one byte of a pixel, 3 being alpha, so that colour and alpha can
// be compared separately.
uint32_t Channel(uint32_t pixel, int channel) { return (pixel >> (8 * channel)) & 0xFF; }

TEST(ImageResample, AFlatColourStaysFlatAtEverySize) {
    const std::vector<uint32_t> flat(21 * 63, 0xC0806040u);
    for (auto [width, height] : {std::pair{14, 42}, std::pair{17, 52}, std::pair{28, 84}, std::pair{1, 1}}) {
        const std::vector<uint32_t> out = ResamplePixels(flat.data(), 21, 63, width, height);
        ASSERT_EQ(out.size(), size_t(width) * height);
        // Exact equality on all four channels: the filter's weights must add up to one at the
        // borders too, or a flat area would show a tint.
        for (uint32_t pixel : out) ASSERT_EQ(pixel, 0xC0806040u) << width << " x " << height;
    }
}

TEST(ImageResample, HalvingAveragesNeighbours) {
    // Columns alternate black and white, opaque: half as wide is mid grey.
    std::vector<uint32_t> stripes(8 * 2);
    for (int i = 0; i < 16; ++i) stripes[size_t(i)] = (i % 2) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
    const std::vector<uint32_t> out = ResamplePixels(stripes.data(), 8, 2, 4, 1);
    ASSERT_EQ(out.size(), 4u);
    for (uint32_t pixel : out) {
        EXPECT_EQ(Channel(pixel, 3), 255u);
        // The wide tolerance leaves room for the choice of filter and its borders; alpha has no
        // such room.
        EXPECT_NEAR(static_cast<int>(Channel(pixel, 0)), 128, 40);
    }
}

TEST(ImageResample, PremultipliedColourNeverExceedsItsAlpha) {
    // An opaque white pixel beside a transparent one.
    const uint32_t pixels[] = {0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu, 0x00000000u};
    for (int width : {1, 3, 5, 7}) {
        for (uint32_t pixel : ResamplePixels(pixels, 4, 1, width, 1)) {
            // In premultiplied pixels a colour above its alpha is invalid and would blend too
            // bright. Hard steps between white and transparent are where rounding or overshoot
            // would show it.
            for (int c = 0; c < 3; ++c) EXPECT_LE(Channel(pixel, c), Channel(pixel, 3));
        }
    }
}

// No source, no source width and no target width are tried one at a time, and each must give an
// empty vector.
TEST(ImageResample, EmptySourceOrTargetGivesNothing) {
    const uint32_t pixel = 0xFFFFFFFFu;
    EXPECT_TRUE(ResamplePixels(nullptr, 1, 1, 2, 2).empty());
    EXPECT_TRUE(ResamplePixels(&pixel, 0, 1, 2, 2).empty());
    EXPECT_TRUE(ResamplePixels(&pixel, 1, 1, 0, 2).empty());
}

}  // namespace
