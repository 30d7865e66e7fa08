#include "app/dll_search.h"

#include <windows.h>

namespace app {

void RestrictDllSearchToSystem32() {
    // Looked up at run time: older systems without the update that brought
    // SetDefaultDllDirectories would otherwise refuse to start the program.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto setDefault = kernel != nullptr ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                              ::GetProcAddress(kernel, "SetDefaultDllDirectories"))
                                        : nullptr;
    if (setDefault != nullptr) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    ::SetDllDirectoryW(L"");
}

}  // namespace app
