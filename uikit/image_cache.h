// PNG images of the skin, decoded once per archive entry into premultiplied
// 32-bit bitmaps that GDI can alpha-blend directly. A window of another
// scale than 100 % gets the image set of its scale, or the nearest larger
// set reduced to it, once per image and scale.
#pragma once

#include <windows.h>

#include <future>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "uikit/dpi_scale.h"
#include "uikit/memory_canvas.h"

namespace uikit {

class DecodedImage {
public:
    // Decodes PNG (or any format stb_image reads); nullptr for bad data.
    static std::unique_ptr<DecodedImage> Decode(const std::string& bytes);
    // The image resized with a smooth filter; nullptr when no bitmap can be had.
    static std::unique_ptr<DecodedImage> Resized(const DecodedImage& image, int width, int height);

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
    // The image a layout names (its 100 % path), drawn for `dpi`: the set of
    // that scale, else the nearest larger set, else the nearest smaller one,
    // resized to the scale when its own is another. nullptr when no set has
    // it. Failures are remembered too, so a missing file is looked for once.
    const DecodedImage* Get(std::wstring_view name, int dpi = kLayoutDpi);
    // The decoded archive entry of exactly that name.
    const DecodedImage* GetEntry(std::wstring_view entry);
    // Reads the entries these images take at `dpi` now and decodes them on
    // worker threads while the window is being created; Get waits for a
    // decode still running.
    void Prefetch(const std::vector<std::wstring>& names, int dpi = kLayoutDpi);
    // Entries decoded (or being decoded) so far.
    size_t DecodedCount() const { return decodeCount_; }

    // Starts decoding these images at `dpi` before any window (and so any
    // cache) exists, in place of those started earlier; the first cache that
    // wants one of them takes its decode over instead of starting another.
    // Decodes of an archive that has since been replaced are not taken.
    // Window's thread only, like the caches.
    static void StartEarlyDecodes(const std::vector<std::wstring>& names, int dpi);
    // Early decodes no cache has taken yet.
    static size_t EarlyDecodesWaiting();

private:
    using PendingDecode = std::future<std::unique_ptr<DecodedImage>>;
    std::map<std::string, std::unique_ptr<DecodedImage>> images_;
    // By name and dpi: the entry or resized image drawn at that scale.
    std::map<std::pair<std::string, int>, const DecodedImage*> atScale_;
    std::vector<std::unique_ptr<DecodedImage>> resized_;
    // Decoding threads still running, by entry. Each touches only its own
    // bytes and its own new bitmap.
    std::map<std::string, PendingDecode> pending_;
    size_t decodeCount_ = 0;
};

}  // namespace uikit
