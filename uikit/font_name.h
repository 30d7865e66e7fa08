// The family name inside a TrueType or OpenType font file (or the first font
// of a collection), as GDI knows the face once the file is registered.
#pragma once

#include <cstddef>
#include <string>

namespace uikit {

// Prefers the US-English Windows name; empty when the data is no font.
std::wstring FontFamilyName(const void* data, size_t size);

}  // namespace uikit
