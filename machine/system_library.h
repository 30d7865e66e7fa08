// iphlpapi.dll and netapi32.dll are not on the system's known-DLL list, and
// the program runs elevated from a user-writable folder: they are loaded here
// from the system folder only, never through the normal search order, and
// their functions are looked up by name.
#pragma once

#include <windows.h>

#include "base/unique_handle.h"

namespace machine {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* fileName)
        : module_(::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}

    // The named export as a function pointer, nullptr when the library or the
    // export is missing.
    template <typename Function>
    Function Find(const char* exportName) const {
        if (!module_) return nullptr;
        return reinterpret_cast<Function>(::GetProcAddress(module_.get(), exportName));
    }

private:
    base::unique_hmodule module_;
};

}  // namespace machine
