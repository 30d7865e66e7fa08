/*
 * Reads the registry through keys that either borrow or own their handle. Calls go through
 * `handle`; `opened` is filled only by OpenSubKey, so the predefined roots are not closed. Callers
 * start at a root and go down by OpenSubKey. A subkey that failed to open has a null handle, and
 * reads on it come back empty.
 */
#include "machine/registry_key.h"

#include <cwchar>
#include <utility>

namespace Win32Reg {

namespace {

constexpr DWORD kValueBufferBytes = 4096;
constexpr DWORD kMaxSubKeyIndexes = 1024;
constexpr DWORD kMaxKeyNameLength = 255;

}  // namespace

RegistryKey::RegistryKey(HKEY handle) : handle(handle) {}

RegistryKey::~RegistryKey() = default;

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), opened(std::move(other.opened)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        opened = std::move(other.opened);
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

RegistryKey RegistryKey::OpenSubKey(const std::wstring& path) const {
    RegistryKey result(nullptr);
    if (::RegOpenKeyExW(handle, path.c_str(), 0, KEY_READ, result.opened.put()) == ERROR_SUCCESS) {
        result.handle = result.opened.get();
    } else {
        result.opened.release();  // a failed open leaves nothing to close
    }
    return result;
}

std::wstring RegistryKey::ReadString(const std::wstring& valueName) const {
    wchar_t buffer[kValueBufferBytes / sizeof(wchar_t)] = {};
    DWORD size = kValueBufferBytes;
    ::RegQueryValueExW(handle, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    // Stored text need not end in a zero, so the search for one stops at the buffer's 2048
    // characters.
    return std::wstring(buffer, wcsnlen(buffer, kValueBufferBytes / sizeof(wchar_t)));
}

std::vector<std::wstring> RegistryKey::EnumSubKeys() const {
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < kMaxSubKeyIndexes; ++index) {
        wchar_t name[kMaxKeyNameLength + 1] = {};
        // Set anew for each index: the call takes the room including the closing zero and
        // overwrites it with the name's length without it.
        DWORD length = kMaxKeyNameLength + 1;
        const LONG result = ::RegEnumKeyExW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_SUCCESS) names.emplace_back(name, length);
    }
    return names;
}

const RegistryKey& LocalMachine() {
    static const RegistryKey root(HKEY_LOCAL_MACHINE);
    return root;
}

const RegistryKey& CurrentUser() {
    static const RegistryKey root(HKEY_CURRENT_USER);
    return root;
}

}  // namespace Win32Reg
