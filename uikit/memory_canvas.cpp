#include "uikit/memory_canvas.h"

namespace uikit {

MemoryCanvas::~MemoryCanvas() { Release(); }

void MemoryCanvas::Release() {
    // The bitmap must leave the DC before either is deleted.
    if (dc_ && previous_ != nullptr) ::SelectObject(dc_.get(), previous_);
    previous_ = nullptr;
    bitmap_.reset();
    dc_.reset();
    pixels_ = nullptr;
    width_ = height_ = 0;
}

bool MemoryCanvas::Create(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dc_.reset(::CreateCompatibleDC(nullptr));
    if (!bitmap_ || !dc_ || bits == nullptr) {
        Release();
        return false;
    }
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    pixels_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace uikit
