// A small read-only registry key: open a subkey, read a value as text, list
// the subkey names. Failures are silent and give empty results.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/unique_handle.h"

namespace Win32Reg {

class RegistryKey {
public:
    // Wraps a key it does not own (a predefined root); open = false.
    explicit RegistryKey(HKEY handle);
    virtual ~RegistryKey();

    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The subkey opened with KEY_READ; IsOpen() is false when that failed.
    RegistryKey OpenSubKey(const std::wstring& path) const;
    // The value's text up to its first zero character (at most 2048
    // characters), whatever its type; empty when it cannot be read.
    std::wstring ReadString(const std::wstring& valueName) const;
    // The names of subkeys 0 to 1023; an index that fails is skipped, the end
    // of the list stops.
    std::vector<std::wstring> EnumSubKeys() const;

    HKEY Handle() const { return handle; }
    bool IsOpen() const { return static_cast<bool>(opened); }

private:
    HKEY handle;
    base::unique_hkey opened;  // holds `handle` only for a key this object opened (and closes)
};

// The predefined roots, shared by all threads and only read.
const RegistryKey& LocalMachine();
const RegistryKey& CurrentUser();

}  // namespace Win32Reg
