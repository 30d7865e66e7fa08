#include "uninstall/startup_data.h"

#include <optional>
#include <string_view>

#include "base/file_io.h"
#include "base/fresh_file.h"

namespace uninstall {

namespace {

// The system's temporary folder without its trailing separator; empty when
// the system knows none.
std::wstring SystemTempPath() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    std::wstring path(buffer, length);
    if (path.size() > 1 && path.back() == L'\\') path.pop_back();
    return path;
}

}  // namespace

std::wstring TempDirectory() {
    wchar_t buffer[260];
    const DWORD length = ::GetEnvironmentVariableW(L"TEMP", buffer, 260);
    // Without a usable TEMP the working files would land in the root of the
    // current drive; the system's own temporary folder takes their place.
    if (length == 0 || length >= 260) return SystemTempPath();
    return std::wstring(buffer, length);
}

bool ExtractResourceToFile(HMODULE module, UINT id, const wchar_t* type, const std::wstring& path) {
    if (type == nullptr || path.empty()) return false;
    const std::optional<std::string_view> bytes = base::ResourceBytes(module, type, id);
    if (!bytes) return false;

    // TEMP belongs to the user: a link planted at the name is removed, never
    // written through.
    base::unique_hfile file = base::CreateFreshFile(path);
    return file && base::WriteInPieces(file.get(), bytes->data(), bytes->size(), kExtractPieceSize);
}

}  // namespace uninstall
