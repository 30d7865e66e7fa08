#include "uikit/resources.h"

#include "base/module_path.h"
#include "base/text.h"

namespace uikit {

namespace {
// Set once on the UI thread during start-up, read-only afterwards.
HINSTANCE gInstance = nullptr;
HMODULE gResourceModule = nullptr;
std::wstring gResourcePath;
const void* gArchiveData = nullptr;
size_t gArchiveSize = 0;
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
}
const void* ResourceArchiveData() { return gArchiveData; }
size_t ResourceArchiveSize() { return gArchiveSize; }

}  // namespace uikit
