#include "app/relaunch.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "base/fresh_file.h"
#include "base/module_path.h"
#include "base/text.h"

namespace app {

namespace {

constexpr size_t kWritePieceSize = 1 << 20;

bool ReadWholeFile(HANDLE file, std::vector<char>& bytes) {
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr)) return false;
        if (read == 0) return false;
        done += read;
    }
    DWORD extra = 0;
    char probe = 0;
    return ::ReadFile(file, &probe, 1, &extra, nullptr) && extra == 0;
}

}  // namespace

base::unique_hfile WriteLockedCopy(const std::wstring& source, const std::wstring& destination) {
    std::vector<char> image;
    {
        base::unique_hfile in(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!in || !ReadWholeFile(in.get(), image)) return {};
    }

    // A hard or symbolic link planted at the destination is dropped, not
    // written through.
    {
        base::unique_hfile out = base::CreateFreshFile(destination);
        if (!out || !base::WriteInPieces(out.get(), image.data(), image.size(), kWritePieceSize)) return {};
    }

    // The loader refuses an image that someone holds open for writing, so the
    // copy is reopened read-only; the check below proves nobody swapped it in
    // the moment between.
    base::unique_hfile locked(::CreateFileW(destination.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!locked) return {};
    std::vector<char> check;
    if (!ReadWholeFile(locked.get(), check) || check != image) return {};
    return locked;
}

std::wstring RelaunchCopyPath() {
    wchar_t folder[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, TRUE)) return {};
    return std::wstring(folder) + L"\\uninst.exe";
}

void RelaunchFromCopy() {
    const std::wstring self = base::ModuleFileName();
    const std::wstring directory = base::DirectoryOf(self);
    const std::wstring copy = RelaunchCopyPath();
    if (!self.empty() && !copy.empty()) {
        base::unique_hfile lock = WriteLockedCopy(self, copy);
        if (lock) {
            // The new process has its image mapped when ShellExecuteW returns;
            // only then may the lock go.
            ::ShellExecuteW(nullptr, L"open", copy.c_str(), directory.c_str(), nullptr, SW_HIDE);
        }
    }
    std::exit(0);
}

}  // namespace app
