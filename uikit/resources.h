// Process-wide settings of the UI kit: the instance, the folder resources are
// looked up in, and the zip archive that layouts and images are read from.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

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
// block is not copied: it must stay valid for the life of the process.
void SetResourceArchive(const void* data, size_t size);
const void* ResourceArchiveData();
size_t ResourceArchiveSize();

}  // namespace uikit
