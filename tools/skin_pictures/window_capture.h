// Saving what a window shows as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace tools {

// Copies the window's client area as it is on screen (native child windows
// included) and writes it as PNG. False when any step fails.
bool SaveClientAreaPng(HWND window, const std::wstring& path);

}  // namespace tools
