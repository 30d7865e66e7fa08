// Process-wide settings of the UI kit: the instance, the folder resources are
// looked up in, and the zip archive that layouts and images are read from.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace uikit {

void SetInstance(HINSTANCE instance);
HINSTANCE Instance();

// Directory of the running executable, with a trailing "\".
std::wstring InstancePath();

void SetResourcePath(const std::wstring& path);
const std::wstring& ResourcePath();

// The module resources are loaded from: the instance unless another was set.
void SetResourceModule(HMODULE module);
HMODULE ResourceModule();

// From now on every layout and image name is read from this zip archive. The
// block is not copied: it must stay valid for the life of the process. A
// block that is no zip archive leaves the kit with no resources at all.
void SetResourceArchive(const void* data, size_t size);
const void* ResourceArchiveData();
size_t ResourceArchiveSize();

// The bytes of a layout or image: from the archive when one is set, else from
// the file below the resource path. "\" and "/" both separate folders.
std::optional<std::string> ReadResourceFile(std::wstring_view name);

// The face drawn instead of a layout font whose face the system lacks,
// typically the family of a font the program registered privately. Empty:
// the system's default face.
void SetFallbackFontFace(const std::wstring& face);
const std::wstring& FallbackFontFace();

// Starts the system's font machinery (and loads the fallback face, when one
// is set) on a short-lived worker thread, so that the first layout's fonts
// need not wait for it: on some systems it takes a noticeable part of the
// start-up. Call early, once, after SetFallbackFontFace; harmless to skip.
void PrepareFontsInBackground();

}  // namespace uikit
