// Skin and font carried as resources of a module (the program itself, or
// another executable loaded as data).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/unique_handle.h"

namespace uikit {

// The bytes of a resource; empty when it is missing, cannot be loaded or is
// empty. Valid while the module stays loaded.
std::string_view ResourceBytes(HMODULE module, const wchar_t* type, UINT id);

// Makes the resource the kit's resource archive, read where the module holds
// it (no copy): the module must stay loaded for the life of the process.
// False when the resource is missing or empty (the archive is then left as
// it was).
bool UseResourceArchive(HMODULE module, const wchar_t* type, UINT id);

// Registers a font resource for this process and makes its family the kit's
// fallback face. The handle (empty on failure) unregisters it when released.
base::unique_hfont_resource RegisterFallbackFont(HMODULE module, const wchar_t* type, UINT id);

}  // namespace uikit
