#include "uikit/image_cache.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <cstring>

#include "uikit/resources.h"
#include "uikit/zip_archive.h"

namespace uikit {

namespace {
struct StbPixels {
    unsigned char* pixels = nullptr;
    ~StbPixels() { stbi_image_free(pixels); }
};
}  // namespace

std::unique_ptr<DecodedImage> DecodedImage::Decode(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
    int width = 0, height = 0, channels = 0;
    StbPixels rgba;
    rgba.pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &width, &height, &channels, 4);
    if (rgba.pixels == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;

    std::unique_ptr<DecodedImage> image(new DecodedImage());
    image->width_ = width;
    image->height_ = height;
    if (!image->canvas_.Create(width, height)) return nullptr;

    // RGBA to premultiplied BGRA, the form AC_SRC_ALPHA blending expects.
    const unsigned char* source = rgba.pixels;
    auto* target = reinterpret_cast<unsigned char*>(image->canvas_.Pixels());
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i, source += 4, target += 4) {
        const unsigned alpha = source[3];
        if (alpha != 255) image->opaque_ = false;
        target[0] = static_cast<unsigned char>(source[2] * alpha / 255);
        target[1] = static_cast<unsigned char>(source[1] * alpha / 255);
        target[2] = static_cast<unsigned char>(source[0] * alpha / 255);
        target[3] = static_cast<unsigned char>(alpha);
    }
    return image;
}

const DecodedImage* ImageCache::Get(std::wstring_view name) {
    const std::string key = ZipArchive::NormalizeName(name);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second.get();
    std::unique_ptr<DecodedImage> image;
    auto decoding = pending_.find(key);
    if (decoding != pending_.end()) {
        try {
            image = decoding->second.get();
        } catch (...) {
            image.reset();  // out of memory in the decoder: the image is left out
        }
        pending_.erase(decoding);
    } else if (auto bytes = ReadResourceFile(name)) {
        image = DecodedImage::Decode(*bytes);
        ++decodeCount_;
    }
    const DecodedImage* result = image.get();
    images_.emplace(key, std::move(image));
    return result;
}

void ImageCache::Prefetch(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        const std::string key = ZipArchive::NormalizeName(name);
        if (key.empty() || images_.count(key) != 0 || pending_.count(key) != 0) continue;
        // The archive is read here, on the window's thread: it is not shared.
        std::optional<std::string> bytes = ReadResourceFile(name);
        if (!bytes) {
            images_.emplace(key, nullptr);
            continue;
        }
        try {
            // Decoding thread: one image, then it ends.
            pending_.emplace(key, std::async(std::launch::async, [data = std::move(*bytes)] {
                                 return DecodedImage::Decode(data);
                             }));
            ++decodeCount_;
        } catch (...) {
            // No thread to be had: Get decodes it when it is first drawn.
        }
    }
}

}  // namespace uikit
