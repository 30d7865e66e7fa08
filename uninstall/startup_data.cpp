#include "uninstall/startup_data.h"

#include <cstdio>

namespace uninstall {

std::wstring TempDirectory() {
    wchar_t buffer[260];
    const DWORD length = ::GetEnvironmentVariableW(L"TEMP", buffer, 260);
    if (length == 0 || length >= 260) return {};
    return std::wstring(buffer, length);
}

bool ExtractResourceToFile(HMODULE module, UINT id, const wchar_t* type, const std::wstring& path) {
    if (type == nullptr || path.empty()) return false;
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) return false;
    HGLOBAL loaded = ::LoadResource(module, resource);
    if (loaded == nullptr) return false;
    const auto* bytes = static_cast<const unsigned char*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(module, resource);
    if (bytes == nullptr) return false;

    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    bool written = true;
    for (DWORD offset = 0; offset < size && written;) {
        const size_t piece = size - offset < kExtractPieceSize ? size - offset : kExtractPieceSize;
        written = fwrite(bytes + offset, 1, piece, file) == piece;
        offset += static_cast<DWORD>(piece);
    }
    // A full disk often shows only when the buffer is flushed on close.
    const bool closed = fclose(file) == 0;
    return written && closed;
}

}  // namespace uninstall
