#include "base/file_io.h"

#include <shlobj.h>

#include "base/unique_handle.h"

namespace base {

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    const unique_hfile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && ReadOpenFile(file.get(), bytes);
}

bool ReadOpenFile(HANDLE file, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer, sizeof(buffer), &read, nullptr)) return false;
        if (read == 0) return true;
        bytes.append(buffer, read);
    }
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    const unique_hfile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::optional<std::string_view> ResourceBytes(HMODULE module, const wchar_t* type, UINT id) {
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(module, resource);  // not to be freed: it lives as long as the module
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) return std::nullopt;
    return std::string_view(static_cast<const char*>(bytes), ::SizeofResource(module, resource));
}

std::wstring SpecialFolderPath(int csidl, bool create) {
    wchar_t buffer[MAX_PATH] = {};  // the size the call requires
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, create ? TRUE : FALSE)) return std::wstring();
    return buffer;
}

}  // namespace base
