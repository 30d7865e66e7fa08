/*
 * Decodes PNG entries into premultiplied bitmaps and keeps them for drawing. Decodes started
 * before a window exists wait in one static map until a cache takes them over; a cache's own
 * prefetches wait in its pending map. A request for an image picks the set for the dpi, waits for
 * a running decode or does the work itself, resizes if needed and remembers the outcome, failures
 * included. Maps and archive reads stay on the window's thread; workers only decode bytes they
 * own.
 */
#include "uikit/image_cache.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "base/unique_handle.h"
#include "uikit/dpi_scale.h"
#include "uikit/image_resample.h"
#include "uikit/resources.h"
#include "uikit/zip_archive.h"

namespace uikit {

namespace {
// Pixels stb_image decoded for us, freed by stb_image.
struct StbPixelsTraits {
    static stbi_uc* invalid() { return nullptr; }
    static void close(stbi_uc* pixels) { stbi_image_free(pixels); }
};
using unique_stb_pixels = base::UniqueHandle<stbi_uc*, StbPixelsTraits>;
}  // namespace

// Also runs on worker threads, so it must touch nothing but its argument and the new image.
std::unique_ptr<DecodedImage> DecodedImage::Decode(const std::string& bytes) {
    // stb_image takes the length as an int, which this limit fits.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return nullptr;
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; the loop below relies on four bytes per
    // pixel.
    const unique_stb_pixels rgba(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                       static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    // Sides up to 16384 are accepted; a square of that size already needs 1 GiB of pixels.
    if (!rgba || width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;

    std::unique_ptr<DecodedImage> image(new DecodedImage());
    image->width_ = width;
    image->height_ = height;
    if (!image->canvas_.Create(width, height)) return nullptr;

    // RGBA to premultiplied BGRA, the form AC_SRC_ALPHA blending expects.
    const unsigned char* source = rgba.get();
    auto* target = reinterpret_cast<unsigned char*>(image->canvas_.Pixels());
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i, source += 4, target += 4) {
        const unsigned alpha = source[3];
        // One pixel that is not fully opaque is enough to clear the flag for the whole image.
        if (alpha != 255) image->opaque_ = false;
        // Rounds down, so no colour exceeds its alpha: 200 at alpha 128 becomes 100.
        target[0] = static_cast<unsigned char>(source[2] * alpha / 255);
        target[1] = static_cast<unsigned char>(source[1] * alpha / 255);
        target[2] = static_cast<unsigned char>(source[0] * alpha / 255);
        target[3] = static_cast<unsigned char>(alpha);
    }
    return image;
}

// The source is already premultiplied, so its pixels are copied without conversion and the opaque
// flag is carried over.
std::unique_ptr<DecodedImage> DecodedImage::Resized(const DecodedImage& image, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint32_t> pixels =
        ResamplePixels(image.canvas_.Pixels(), image.width_, image.height_, width, height);
    std::unique_ptr<DecodedImage> resized(new DecodedImage());
    if (pixels.empty() || !resized->canvas_.Create(width, height)) return nullptr;
    std::copy(pixels.begin(), pixels.end(), resized->canvas_.Pixels());
    resized->width_ = width;
    resized->height_ = height;
    resized->opaque_ = image.opaque_;
    return resized;
}

namespace {

// The sets to try for a dpi: its own, the larger ones, then the smaller ones.
std::vector<ImageSet> SetsToTry(int dpi) {
    // For 120 dpi the order is 150 %, 200 %, 100 %. The second loop runs backwards so that the
    // nearest smaller set comes first: for 192 dpi, 150 % before 100 %.
    const ImageSet all[] = {ImageSet::Normal, ImageSet::OneAndAHalf, ImageSet::Double};
    const ImageSet wanted = ImageSetFor(dpi);
    std::vector<ImageSet> order;
    for (ImageSet set : all) {
        if (static_cast<int>(set) >= static_cast<int>(wanted)) order.push_back(set);
    }
    for (auto it = std::rbegin(all); it != std::rend(all); ++it) {
        if (static_cast<int>(*it) < static_cast<int>(wanted)) order.push_back(*it);
    }
    return order;
}

// Bytes of an entry (read on the window's thread: the archive is not
// shared) decoded on a thread of their own; nothing when no thread can be had.
std::optional<std::future<std::unique_ptr<DecodedImage>>> StartDecode(std::string bytes) {
    // std::async with launch::async throws when no thread can be started, instead of putting the
    // work off.
    try {
        // Decoding thread: one image, then it ends.
        return std::async(std::launch::async, [data = std::move(bytes)] { return DecodedImage::Decode(data); });
    } catch (...) {
        // The bytes may have been moved away by now, so whoever decodes later has to read the
        // entry again.
        return std::nullopt;
    }
}

// Decodes started before the first window, by entry, with the archive they
// were read from. Used on the window's thread only.
struct EarlyDecodes {
    // Only compared, to tell whether the archive is still the one the bytes came from.
    const void* archive = nullptr;
    std::map<std::string, std::future<std::unique_ptr<DecodedImage>>> pending;
};

EarlyDecodes& Early() {
    static EarlyDecodes early;
    return early;
}

// Takes the decode out of the map, so it goes to one cache at most. After a change of archive
// nothing is handed out.
std::optional<std::future<std::unique_ptr<DecodedImage>>> TakeEarlyDecode(const std::string& key) {
    EarlyDecodes& early = Early();
    if (early.pending.empty() || early.archive != ResourceArchiveData()) return std::nullopt;
    auto found = early.pending.find(key);
    if (found == early.pending.end()) return std::nullopt;
    std::future<std::unique_ptr<DecodedImage>> decode = std::move(found->second);
    early.pending.erase(found);
    return decode;
}

}  // namespace

void ImageCache::StartEarlyDecodes(const std::vector<std::wstring>& names, int dpi) {
    EarlyDecodes& early = Early();
    // Destroying a future from std::async waits for its thread, so leftover decodes run to their
    // end here.
    early.pending.clear();
    early.archive = ResourceArchiveData();
    for (const std::wstring& layoutName : names) {
        const std::wstring name = ImageSetPath(layoutName, ImageSetFor(dpi));
        const std::string key = ZipArchive::NormalizeName(name);
        // Two spellings that normalise to one key start a single decode.
        if (key.empty() || early.pending.count(key) != 0) continue;
        std::optional<std::string> bytes = ReadResourceFile(name);
        if (!bytes) continue;
        if (auto decode = StartDecode(std::move(*bytes))) early.pending.emplace(key, std::move(*decode));
    }
}

size_t ImageCache::EarlyDecodesWaiting() { return Early().pending.size(); }

// The result is owned by the cache and must not be freed by the caller; nullptr means there is
// nothing to draw.
const DecodedImage* ImageCache::Get(std::wstring_view name, int dpi) {
    if (dpi <= 0) dpi = kLayoutDpi;
    const auto key = std::make_pair(ZipArchive::NormalizeName(name), dpi);
    auto known = atScale_.find(key);
    // A stored nullptr is an answer too: an image that could not be had is not searched for again.
    if (known != atScale_.end()) return known->second;
    const DecodedImage* result = nullptr;
    for (ImageSet set : SetsToTry(dpi)) {
        const DecodedImage* entry = GetEntry(ImageSetPath(name, set));
        // A set that lacks the image, or whose entry cannot be decoded, gives way to the next one.
        if (entry == nullptr) continue;
        const int setDpi = ImageSetDpi(set);
        if (setDpi == dpi) {
            result = entry;
        } else {
            // Multiplied before dividing, in 64 bits. An image 100 pixels wide from the 150 % set
            // is 100 * 120 / 144 = 83 wide at 120 dpi.
            const long long width = static_cast<long long>(entry->Width()) * dpi / setDpi;
            const long long height = static_cast<long long>(entry->Height()) * dpi / setDpi;
            if (width > 0 && height > 0 && width <= 16384 && height <= 16384) {
                if (auto image = DecodedImage::Resized(*entry, static_cast<int>(width), static_cast<int>(height))) {
                    result = image.get();
                    // The unique_ptr moves into the list while the image stays where it is, so the
                    // pointer taken before remains good.
                    resized_.push_back(std::move(image));
                }
            }
        }
        // The first set with a usable entry decides, even if resizing it failed; the result is
        // then nullptr.
        break;
    }
    atScale_.emplace(key, result);
    return result;
}

// Looks among finished images first, then this cache's running decodes, then the early ones, and
// only then reads and decodes on the calling thread.
const DecodedImage* ImageCache::GetEntry(std::wstring_view name) {
    const std::string key = ZipArchive::NormalizeName(name);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second.get();
    std::unique_ptr<DecodedImage> image;
    auto decoding = pending_.find(key);
    if (decoding == pending_.end()) {
        if (auto early = TakeEarlyDecode(key)) {
            decoding = pending_.emplace(key, std::move(*early)).first;
            // An early decode is counted when a cache takes it over, not when it starts.
            ++decodeCount_;
        }
    }
    if (decoding != pending_.end()) {
        try {
            // Waits until the worker is done and rethrows whatever the decoder threw.
            image = decoding->second.get();
        } catch (...) {
            image.reset();  // out of memory in the decoder: the image is left out
        }
        // A future gives its result only once; from here on the key is answered from images_.
        pending_.erase(decoding);
    } else if (auto bytes = ReadResourceFile(name)) {
        image = DecodedImage::Decode(*bytes);
        ++decodeCount_;
    }
    const DecodedImage* result = image.get();
    // Failures are stored as nullptr as well, which spares further reads of the same entry.
    images_.emplace(key, std::move(image));
    return result;
}

void ImageCache::Prefetch(const std::vector<std::wstring>& names, int dpi) {
    for (const std::wstring& layoutName : names) {
        const std::wstring name = ImageSetPath(layoutName, ImageSetFor(dpi));
        const std::string key = ZipArchive::NormalizeName(name);
        // Skips images already decoded or under way, so calling this again with the same names
        // starts nothing twice.
        if (key.empty() || images_.count(key) != 0 || pending_.count(key) != 0) continue;
        std::optional<PendingDecode> decode = TakeEarlyDecode(key);
        if (!decode) {
            std::optional<std::string> bytes = ReadResourceFile(name);
            if (!bytes) {
                // Records that this set lacks the entry; Get then moves on to the other sets
                // without another read.
                images_.emplace(key, nullptr);
                continue;
            }
            decode = StartDecode(std::move(*bytes));
        }
        // Without a thread to be had, Get decodes it when it is first drawn.
        if (!decode) continue;
        pending_.emplace(key, std::move(*decode));
        ++decodeCount_;
    }
}

}  // namespace uikit
