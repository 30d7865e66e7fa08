// Resizing of premultiplied 32-bit pixels with a tent filter that widens
// with the reduction, so that an image drawn for a larger scale keeps its
// detail smooth when it is reduced to a scale in between (125 %, 175 %),
// instead of the dropped rows and columns a plain stretch gives.
#pragma once

#include <cstdint>
#include <vector>

namespace uikit {

// `pixels`: width x height values, top row first, each 0xAARRGGBB with the
// colour premultiplied by alpha. Empty for an empty source or target.
std::vector<uint32_t> ResamplePixels(const uint32_t* pixels, int width, int height, int newWidth, int newHeight);

}  // namespace uikit
