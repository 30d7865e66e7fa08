/*
 * Loads the skin archive and font that the kit's tests run with, and builds and lays out trees in
 * managers that have no window. The files are read on first use and kept in function-local
 * statics, while the kit's shared settings, the resource archive and the fallback face, are set
 * again on each call.
 */
#include "tests/uikit/skin_fixture.h"

#include <ostream>

#include "base/unique_handle.h"
#include "uikit/dialog_builder.h"
#include "uikit/font_name.h"
#include "uikit/resources.h"

namespace uikit_test {

// Gives an empty string when the file cannot be opened, and otherwise just the bytes really read.
std::string ReadWholeFile(const std::wstring& path) {
    base::unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size = {};
    ::GetFileSizeEx(file.get(), &size);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty()) ::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

const std::string& UseShippedSkin() {
    static const std::string archive = ReadWholeFile(UIKIT_TEST_SKIN_ZIP);
    uikit::SetResourceArchive(archive.data(), archive.size());
    return archive;
}

void RegisterShippedFont() {
    static const std::string font = ReadWholeFile(UIKIT_TEST_FONT_FILE);
    static bool registered = false;
    // Registration happens once per run, but a failed attempt is tried again on the next call.
    if (!registered && !font.empty()) {
        DWORD count = 0;
        registered = ::AddFontMemResourceEx(const_cast<char*>(font.data()), static_cast<DWORD>(font.size()), nullptr,
                                            &count) != nullptr;
    }
    uikit::SetFallbackFontFace(uikit::FontFamilyName(font.data(), font.size()));
}

void LayOut(uikit::CPaintManagerUI& manager, const RECT& area) {
    if (manager.GetRoot() != nullptr) manager.GetRoot()->SetPos(area);
}

bool BuildAndLayOut(uikit::CPaintManagerUI& manager, const char* layoutXml, const RECT& area) {
    uikit::CDialogBuilder builder;
    // Nothing is laid out when the text gives no tree.
    if (!manager.AttachDialog(builder.CreateFromText(layoutXml, nullptr, &manager))) return false;
    LayOut(manager, area);
    return true;
}

}  // namespace uikit_test

// Stands in the global namespace, where RECT is declared, so that argument-dependent lookup finds
// it from inside gtest.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
