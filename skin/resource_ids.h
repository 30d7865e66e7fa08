// Resources of the executable that carry the skin.
#pragma once

#include <windows.h>

namespace skin {

inline constexpr const wchar_t* kSkinResourceType = L"ZIPRES";
constexpr UINT kSkinResourceId = 101;
inline constexpr const wchar_t* kFontResourceType = L"FONTRES";
constexpr UINT kFontResourceId = 103;

}  // namespace skin
