// Saving what a window shows as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace tools {

// Copies the window's client area as it is on screen (native child windows
// included) and writes it as PNG. A window larger than the screen (a 200 %
// window on a small virtual screen) is asked to paint itself into the copy
// instead. False when any step fails.
bool SaveClientAreaPng(HWND window, const std::wstring& path);

}  // namespace tools
