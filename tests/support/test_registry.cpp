#include "tests/support/test_registry.h"

namespace testing_support {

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

void DeleteKeyTree(HKEY hive, const std::wstring& path) {
    ::RegDeleteTreeW(hive, path.c_str());
    ::RegDeleteKeyW(hive, path.c_str());
}

bool SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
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

// Opens hive\path for reading and writing, creating it when missing.
base::unique_hkey OpenOrCreate(HKEY hive, const std::wstring& path) {
    base::unique_hkey key;
    if (::RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS) {
        key.reset();
    }
    return key;
}

}  // namespace

bool ScopedRegistryEntries::Add(HKEY hive, const std::wstring& parent, const std::wstring& name,
                                const RegistryValues& values) {
    const std::wstring path = parent + L"\\" + name;
    const std::wstring missing = FirstMissingKey(hive, path);
    const base::unique_hkey key = OpenOrCreate(hive, path);
    if (!key) return false;
    created_.push_back({hive, missing.empty() ? path : missing});
    for (const auto& [valueName, text] : values) {
        if (!SetText(key.get(), valueName.c_str(), text)) return false;
    }
    return true;
}

ScopedRegistryEntries::~ScopedRegistryEntries() {
    for (auto key = created_.rbegin(); key != created_.rend(); ++key) DeleteKeyTree(key->hive, key->path);
}

ScopedRegistryValue::ScopedRegistryValue(HKEY hive, const std::wstring& path, const std::wstring& name)
    : hive_(hive), name_(name), createdKey_(FirstMissingKey(hive, path)), key_(OpenOrCreate(hive, path)) {
    if (!key_) {
        createdKey_.clear();  // nothing was created, so nothing may be removed
        return;
    }
    // The value may grow between the size query and the read; ask again then.
    DWORD size = 0;
    LONG status = ::RegQueryValueExW(key_.get(), name_.c_str(), nullptr, &oldType_, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        oldData_.resize(size);
        status = ::RegQueryValueExW(key_.get(), name_.c_str(), nullptr, &oldType_, oldData_.data(), &size);
        if (status == ERROR_SUCCESS) {
            oldData_.resize(size);
            hadValue_ = true;
            break;
        }
    }
    ready_ = hadValue_ || status == ERROR_FILE_NOT_FOUND;
}

ScopedRegistryValue::~ScopedRegistryValue() {
    if (!key_) return;
    if (hadValue_) {
        ::RegSetValueExW(key_.get(), name_.c_str(), 0, oldType_, oldData_.data(), static_cast<DWORD>(oldData_.size()));
    } else if (ready_) {
        ::RegDeleteValueW(key_.get(), name_.c_str());
    }
    key_.reset();
    if (!createdKey_.empty()) DeleteKeyTree(hive_, createdKey_);
}

bool ScopedRegistryValue::SetText(const std::wstring& text) {
    return ready_ && testing_support::SetText(key_.get(), name_.c_str(), text);
}

bool ScopedRegistryValue::SetDword(DWORD value) {
    return ready_ && ::RegSetValueExW(key_.get(), name_.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof(value)) == ERROR_SUCCESS;
}

bool ScopedRegistryValue::Remove() {
    if (!ready_) return false;
    const LONG status = ::RegDeleteValueW(key_.get(), name_.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

base::unique_hkey CreateKey(const std::wstring& path) { return OpenOrCreate(HKEY_LOCAL_MACHINE, path); }

DWORD ValueCount(const std::wstring& path) {
    base::unique_hkey key;
    DWORD count = 0;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return 0;
    ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                       nullptr, nullptr);
    return count;
}

bool HasValue(const std::wstring& path, const wchar_t* name) {
    base::unique_hkey key;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS &&
           ::RegQueryValueExW(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace testing_support
