#include "machine/registry_key.h"

#include <cwchar>
#include <utility>

namespace Win32Reg {

namespace {

constexpr DWORD kValueBufferBytes = 4096;
constexpr DWORD kMaxSubKeyIndexes = 1024;
constexpr DWORD kMaxKeyNameLength = 255;

}  // namespace

RegistryKey::RegistryKey(HKEY handle) : handle(handle), open(false) {}

RegistryKey::~RegistryKey() { Close(); }

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), open(std::exchange(other.open, false)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        Close();
        handle = std::exchange(other.handle, nullptr);
        open = std::exchange(other.open, false);
    }
    return *this;
}

void RegistryKey::Close() {
    if (open) ::RegCloseKey(handle);
    open = false;
    handle = nullptr;
}

RegistryKey RegistryKey::OpenSubKey(const std::wstring& path) const {
    HKEY subKey = nullptr;
    RegistryKey result(nullptr);
    if (::RegOpenKeyExW(handle, path.c_str(), 0, KEY_READ, &subKey) == ERROR_SUCCESS) {
        result.handle = subKey;
        result.open = true;
    }
    return result;
}

std::wstring RegistryKey::ReadString(const std::wstring& valueName) const {
    wchar_t buffer[kValueBufferBytes / sizeof(wchar_t)] = {};
    DWORD size = kValueBufferBytes;
    ::RegQueryValueExW(handle, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    return std::wstring(buffer, wcsnlen(buffer, kValueBufferBytes / sizeof(wchar_t)));
}

std::vector<std::wstring> RegistryKey::EnumSubKeys() const {
    std::vector<std::wstring> names;
    for (DWORD index = 0; index < kMaxSubKeyIndexes; ++index) {
        wchar_t name[kMaxKeyNameLength + 1] = {};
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
