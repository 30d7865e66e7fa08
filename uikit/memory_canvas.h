// A 32-bit top-down bitmap (BGRA rows, premultiplied where alpha is used)
// selected into a memory DC of its own: the form in which the kit keeps
// decoded images and its back buffer.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/unique_handle.h"

namespace uikit {

class MemoryCanvas {
public:
    MemoryCanvas() = default;
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    // Replaces any earlier bitmap; false (and empty) on failure.
    bool Create(int width, int height);
    bool IsEmpty() const { return pixels_ == nullptr; }

    HDC Dc() const { return dc_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row-major pixels, 0xAARRGGBB each; call GdiFlush before reading what
    // GDI drew.
    uint32_t* Pixels() const { return pixels_; }

private:
    void Release();

    base::unique_hdc dc_;
    base::unique_hbitmap bitmap_;
    HGDIOBJ previous_ = nullptr;
    uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace uikit
