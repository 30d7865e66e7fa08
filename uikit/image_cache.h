// PNG images of the skin, decoded once per archive entry into premultiplied
// 32-bit bitmaps that GDI can alpha-blend directly.
#pragma once

#include <windows.h>

#include <future>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "uikit/memory_canvas.h"

namespace uikit {

class DecodedImage {
public:
    // Decodes PNG (or any format stb_image reads); nullptr for bad data.
    static std::unique_ptr<DecodedImage> Decode(const std::string& bytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // True when every pixel is opaque: such images are copied, not blended.
    bool IsOpaque() const { return opaque_; }
    // A memory DC with the bitmap selected, ready as a blit source.
    HDC Dc() const { return canvas_.Dc(); }

private:
    DecodedImage() = default;

    int width_ = 0;
    int height_ = 0;
    bool opaque_ = true;
    MemoryCanvas canvas_;
};

// Used on the window's thread only; decoding may run on worker threads.
class ImageCache {
public:
    // The image of an archive entry; nullptr when it is missing or no image.
    // A failure is remembered too, so a missing file is looked for once.
    const DecodedImage* Get(std::wstring_view name);
    // Reads these entries now and decodes them on worker threads while the
    // window is being created; Get waits for a decode still running.
    void Prefetch(const std::vector<std::wstring>& names);
    // Entries decoded (or being decoded) so far.
    size_t DecodedCount() const { return decodeCount_; }

private:
    std::map<std::string, std::unique_ptr<DecodedImage>> images_;
    // Decoding threads still running, by entry. Each touches only its own
    // bytes and its own new bitmap.
    std::map<std::string, std::future<std::unique_ptr<DecodedImage>>> pending_;
    size_t decodeCount_ = 0;
};

}  // namespace uikit
