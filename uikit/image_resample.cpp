/*
 * Resizes in two passes, one along each axis. AxisTaps works out which source pixels feed each
 * target position and with what weight; ResamplePixels applies these taps across the rows, then
 * down the columns of that result. Channels stay floats between the passes, so rounding happens
 * once, at the end. All four bytes are averaged alike, which suits only premultiplied colour.
 */
#include "uikit/image_resample.h"

#include <algorithm>
#include <cmath>

namespace uikit {

namespace {

// The source taps of one target position along an axis, with their weights
// (summing to 1).
struct Taps {
    // Source index that weights[0] belongs to; weights[k] goes with pixel first + k.
    int first = 0;
    std::vector<float> weights;
};

// Both sizes must be positive. From 4 to 2, position 0 has centre 0.5 and radius 2, so pixels 0 to
// 2 weigh 0.75, 0.75 and 0.25, each then divided by 1.75. Equal sizes give one tap of weight 1, a
// plain copy.
std::vector<Taps> AxisTaps(int from, int to) {
    const double scale = static_cast<double>(to) / from;
    const double radius = scale < 1.0 ? 1.0 / scale : 1.0;
    std::vector<Taps> taps(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        // The tent is zero at a distance of exactly radius, so such pixels are left out.
        const int first = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
        const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
        Taps& tap = taps[static_cast<size_t>(i)];
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double weight = std::max(0.0, 1.0 - std::fabs(s - centre) / radius);
            tap.weights.push_back(static_cast<float>(weight));
            total += weight;
        }
        if (tap.weights.empty() || total <= 0) {
            // A target position past both ends: the nearest source pixel.
            tap.first = std::clamp(static_cast<int>(std::lround(centre)), 0, from - 1);
            tap.weights.assign(1, 1.0f);
            continue;
        }
        tap.first = first;
        // Without this division, positions whose tent is cut off at the image's edge would come
        // out darker and more transparent.
        for (float& weight : tap.weights) weight = static_cast<float>(weight / total);
    }
    return taps;
}

}  // namespace

std::vector<uint32_t> ResamplePixels(const uint32_t* pixels, int width, int height, int newWidth, int newHeight) {
    if (pixels == nullptr || width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return {};
    const std::vector<Taps> across = AxisTaps(width, newWidth);
    const std::vector<Taps> down = AxisTaps(height, newHeight);

    // Rows first into four float channels, then columns.
    std::vector<float> rows(size_t(newWidth) * height * 4);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * width;
        for (int x = 0; x < newWidth; ++x) {
            const Taps& tap = across[size_t(x)];
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const uint32_t value = row[size_t(tap.first) + k];
                for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * ((value >> (8 * c)) & 0xFF);
            }
            std::copy(sum, sum + 4, rows.begin() + (size_t(y) * newWidth + x) * 4);
        }
    }
    std::vector<uint32_t> out(size_t(newWidth) * newHeight);
    for (int y = 0; y < newHeight; ++y) {
        const Taps& tap = down[size_t(y)];
        for (int x = 0; x < newWidth; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const float* source = &rows[((size_t(tap.first) + k) * newWidth + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * source[c];
            }
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const long channel = std::clamp(std::lround(sum[c]), 0L, 255L);
                value |= static_cast<uint32_t>(channel) << (8 * c);
            }
            // Premultiplied colour never exceeds its alpha.
            const uint32_t alpha = value >> 24;
            // Colour bytes above alpha are lowered to it: 0x80900000 becomes 0x80800000. Alpha
            // blending could overflow a channel otherwise.
            for (int c = 0; c < 3; ++c) {
                const uint32_t channel = (value >> (8 * c)) & 0xFF;
                if (channel > alpha) value = (value & ~(0xFFu << (8 * c))) | (alpha << (8 * c));
            }
            out[size_t(y) * newWidth + x] = value;
        }
    }
    return out;
}

}  // namespace uikit
