#include "uikit/module_resources.h"

#include "base/file_io.h"
#include "uikit/font_name.h"
#include "uikit/resources.h"

namespace uikit {

std::string_view ResourceBytes(HMODULE module, const wchar_t* type, UINT id) {
    return base::ResourceBytes(module, type, id).value_or(std::string_view());
}

bool UseResourceArchive(HMODULE module, const wchar_t* type, UINT id) {
    const std::string_view bytes = ResourceBytes(module, type, id);
    if (bytes.empty()) return false;
    // The resource lies in the module's mapped image: its pages are the
    // file's, shared and paged in as entries are read, never private memory.
    SetResourceArchive(bytes.data(), bytes.size());
    return true;
}

base::unique_hfont_resource RegisterFallbackFont(HMODULE module, const wchar_t* type, UINT id) {
    const std::string_view bytes = ResourceBytes(module, type, id);
    if (bytes.empty()) return {};
    DWORD fonts = 0;
    base::unique_hfont_resource font(
        ::AddFontMemResourceEx(const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), nullptr, &fonts));
    if (font) SetFallbackFontFace(FontFamilyName(bytes.data(), bytes.size()));
    return font;
}

}  // namespace uikit
