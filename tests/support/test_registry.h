// Registry entries written by a test into the real registry (this process's
// view of it) and removed again, with every parent key the test had to
// create, when the owner goes out of scope.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace machine_tests {

using RegistryValues = std::vector<std::pair<std::wstring, std::wstring>>;  // REG_SZ name -> text

class ScopedRegistryEntries {
public:
    ScopedRegistryEntries() = default;
    ~ScopedRegistryEntries();
    ScopedRegistryEntries(const ScopedRegistryEntries&) = delete;
    ScopedRegistryEntries& operator=(const ScopedRegistryEntries&) = delete;

    // Creates hive\parent\name with the given text values; false on failure.
    bool Add(HKEY hive, const std::wstring& parent, const std::wstring& name, const RegistryValues& values);

private:
    struct CreatedKey {
        HKEY hive;
        std::wstring path;  // the topmost key that did not exist before
    };
    std::vector<CreatedKey> created_;
};

bool KeyExists(HKEY hive, const std::wstring& path);

// The four roots the installed-programs scan reads, in scan order.
struct UninstallRoot {
    HKEY hive;
    const wchar_t* path;
};
extern const UninstallRoot kUninstallRoots[4];

}  // namespace machine_tests
