#include "tests/support/test_registry.h"

#include "base/unique_handle.h"

namespace machine_tests {

const UninstallRoot kUninstallRoots[4] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
};

bool KeyExists(HKEY hive, const std::wstring& path) {
    base::unique_hkey key;
    return ::RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

namespace {

// The first key along `path` that does not exist yet; empty when all do.
std::wstring FirstMissingKey(HKEY hive, const std::wstring& path) {
    size_t end = 0;
    while (end != std::wstring::npos) {
        end = path.find(L'\\', end + 1);
        const std::wstring prefix = path.substr(0, end);
        if (!KeyExists(hive, prefix)) return prefix;
    }
    return {};
}

}  // namespace

bool ScopedRegistryEntries::Add(HKEY hive, const std::wstring& parent, const std::wstring& name,
                                const RegistryValues& values) {
    const std::wstring path = parent + L"\\" + name;
    const std::wstring missing = FirstMissingKey(hive, path);
    base::unique_hkey key;
    if (::RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    created_.push_back({hive, missing.empty() ? path : missing});
    for (const auto& [valueName, text] : values) {
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        if (::RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             bytes) != ERROR_SUCCESS) {
            return false;
        }
    }
    return true;
}

ScopedRegistryEntries::~ScopedRegistryEntries() {
    for (auto key = created_.rbegin(); key != created_.rend(); ++key) {
        ::RegDeleteTreeW(key->hive, key->path.c_str());
        ::RegDeleteKeyW(key->hive, key->path.c_str());
    }
}

}  // namespace machine_tests
