#include "uikit/resources.h"

#include <memory>
#include <thread>

#include "base/module_path.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "uikit/zip_archive.h"

namespace uikit {

namespace {
// Set once on the UI thread during start-up, read-only afterwards.
HINSTANCE gInstance = nullptr;
HMODULE gResourceModule = nullptr;
std::wstring gResourcePath;
const void* gArchiveData = nullptr;
size_t gArchiveSize = 0;
std::unique_ptr<ZipArchive> gArchive;
std::wstring gFallbackFontFace;

std::optional<std::string> ReadLooseFile(std::wstring_view name) {
    std::wstring path = gResourcePath;
    for (wchar_t c : name) path += (c == L'/') ? L'\\' : c;
    base::unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 64 * 1024 * 1024) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}
}  // namespace

void SetInstance(HINSTANCE instance) { gInstance = instance; }
HINSTANCE Instance() { return gInstance; }

std::wstring InstancePath() {
    std::wstring directory = base::DirectoryOf(base::ModuleFileName(gInstance));
    return directory + L"\\";
}

void SetResourcePath(const std::wstring& path) { gResourcePath = path; }
const std::wstring& ResourcePath() { return gResourcePath; }

void SetResourceModule(HMODULE module) { gResourceModule = module; }
HMODULE ResourceModule() { return gResourceModule != nullptr ? gResourceModule : gInstance; }

void SetResourceArchive(const void* data, size_t size) {
    gArchiveData = data;
    gArchiveSize = size;
    gArchive = std::make_unique<ZipArchive>();
    gArchive->Open(data, size);
}
const void* ResourceArchiveData() { return gArchiveData; }
size_t ResourceArchiveSize() { return gArchiveSize; }

std::optional<std::string> ReadResourceFile(std::wstring_view name) {
    if (gArchive) return gArchive->Read(name);
    return ReadLooseFile(name);
}

void SetFallbackFontFace(const std::wstring& face) { gFallbackFontFace = face; }

namespace {
int CALLBACK StopAtFirstFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM) { return 0; }
}  // namespace

void PrepareFontsInBackground() {
    // Font-warming thread: one enumeration and one measured text in the
    // fallback face, then it ends. It touches no state of the kit (the face
    // is copied); the system serialises its own font tables.
    try {
        std::thread([face = gFallbackFontFace] {
            {
                const base::ScopedGetDC screen(nullptr);
                LOGFONTW any = {};
                any.lfCharSet = DEFAULT_CHARSET;
                ::EnumFontFamiliesExW(screen.get(), &any, &StopAtFirstFace, 0, 0);
            }
            if (face.empty()) return;
            LOGFONTW wanted = {};
            wanted.lfHeight = -14;
            wanted.lfCharSet = DEFAULT_CHARSET;
            face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
            base::unique_hfont font(::CreateFontIndirectW(&wanted));
            base::unique_hdc dc(::CreateCompatibleDC(nullptr));
            if (!font || !dc) return;
            base::ScopedSelectObject select(dc.get(), font.get());
            SIZE extent = {};
            ::GetTextExtentPoint32W(dc.get(), L"\x5378\x8f7d Aa0", 6, &extent);
        }).detach();
    } catch (...) {
        // No thread: the fonts are simply prepared on first use.
    }
}
const std::wstring& FallbackFontFace() { return gFallbackFontFace; }

}  // namespace uikit
