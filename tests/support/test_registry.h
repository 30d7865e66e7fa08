// Registry entries written by a test into the real registry (this process's
// view of it) and put back as they were, with every parent key the test had
// to create removed, when their owner goes out of scope; and the small reads
// and writes the tests check keys with.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "base/unique_handle.h"

namespace testing_support {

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

// One value a test changes for a while. The value as it was (of any type and
// size, or its absence) comes back on destruction, and the keys the owner had
// to create for it are removed again.
class ScopedRegistryValue {
public:
    // Opens hive\path, creating what is missing, and remembers the value
    // `name` (empty: the key's default value). The value is left as it is
    // until one of the setters runs.
    ScopedRegistryValue(HKEY hive, const std::wstring& path, const std::wstring& name);
    ~ScopedRegistryValue();
    ScopedRegistryValue(const ScopedRegistryValue&) = delete;
    ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

    // False when the key could not be opened or the old value not read.
    bool Ready() const { return ready_; }
    bool SetText(const std::wstring& text);  // REG_SZ
    bool SetDword(DWORD value);
    bool Remove();  // no such value for a while

private:
    HKEY hive_;
    std::wstring name_;
    std::wstring createdKey_;  // the topmost key the owner created; empty when all existed
    base::unique_hkey key_;
    bool ready_ = false;
    bool hadValue_ = false;
    DWORD oldType_ = REG_NONE;
    std::vector<BYTE> oldData_;
};

bool KeyExists(HKEY hive, const std::wstring& path);
// Removes a key with everything below it; missing keys are no failure.
void DeleteKeyTree(HKEY hive, const std::wstring& path);
// Writes a REG_SZ value into an open key.
bool SetText(HKEY key, const wchar_t* name, const std::wstring& text);

// Keys below HKEY_LOCAL_MACHINE, where the game's installer writes its own.
base::unique_hkey CreateKey(const std::wstring& path);
inline bool KeyExists(const std::wstring& path) { return KeyExists(HKEY_LOCAL_MACHINE, path); }
inline void DeleteKeyTree(const std::wstring& path) { DeleteKeyTree(HKEY_LOCAL_MACHINE, path); }
DWORD ValueCount(const std::wstring& path);
bool HasValue(const std::wstring& path, const wchar_t* name);

// The four roots the installed-programs scan reads, in scan order.
struct UninstallRoot {
    HKEY hive;
    const wchar_t* path;
};
extern const UninstallRoot kUninstallRoots[4];

}  // namespace testing_support
