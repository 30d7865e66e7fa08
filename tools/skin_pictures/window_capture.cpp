/*
 * Copies a window's client area into a memory bitmap, reorders its pixels to RGB and saves them as
 * a PNG. Encoding finishes in memory before the target is opened, so a failure up to then leaves
 * an existing file untouched.
 */
#include "tools/skin_pictures/window_capture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <vector>

#include "base/unique_handle.h"
#include "uikit/memory_canvas.h"

namespace tools {

namespace {

// The encoder may deliver its output in several pieces, so each is appended.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool SaveClientAreaPng(HWND window, const std::wstring& path) {
    RECT client = {};
    if (!::GetClientRect(window, &client)) return false;
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return false;

    uikit::MemoryCanvas copy;
    if (!copy.Create(width, height)) return false;
    // A client area larger than the screen has parts with no pixels to copy, so the window paints
    // itself into the canvas instead: 1600x990 is copied on a 1920x1080 screen but printed on
    // 1366x768.
    const bool onScreen = width <= ::GetSystemMetrics(SM_CXSCREEN) && height <= ::GetSystemMetrics(SM_CYSCREEN);
    if (onScreen) {
        const base::ScopedGetDC source(window);
        if (!::BitBlt(copy.Dc(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY)) return false;
    } else {
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(copy.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
    }
    ::GdiFlush();

    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    // Direct reading needs the flush above, because GDI may batch drawing calls.
    const auto* bgra = reinterpret_cast<const unsigned char*>(copy.Pixels());
    for (size_t i = 0, count = size_t(width) * height; i < count; ++i) {
        // Swaps blue and red and drops the fourth byte: pixel 2 puts byte 10 into rgb[6].
        rgb[i * 3 + 0] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4 + 0];
    }
    std::string png;
    if (!stbi_write_png_to_func(&AppendBytes, &png, width, height, 3, rgb.data(), width * 3)) return false;

    base::unique_hfile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
           written == png.size();
}

}  // namespace tools
