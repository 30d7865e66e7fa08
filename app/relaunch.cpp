#include "app/relaunch.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "base/file_io.h"
#include "base/fresh_file.h"
#include "base/module_path.h"
#include "base/text.h"

namespace app {

namespace {

constexpr size_t kWritePieceSize = 1 << 20;

}  // namespace

base::unique_hfile WriteLockedCopy(const std::wstring& source, const std::wstring& destination) {
    std::string image;
    {
        base::unique_hfile in(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!in || !base::ReadOpenFile(in.get(), image)) return {};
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
    std::string check;
    if (!base::ReadOpenFile(locked.get(), check) || check != image) return {};
    return locked;
}

std::wstring RelaunchCopyPath(int place) {
    if (place < 1 || place > kRelaunchCopyPlaces) return {};
    const std::wstring folder = base::SpecialFolderPath(CSIDL_LOCAL_APPDATA, true);
    if (folder.empty()) return {};
    const std::wstring name = place == 1 ? L"uninst.exe" : L"uninst-" + std::to_wstring(place) + L".exe";
    return folder + L"\\" + name;
}

namespace {

// Starts the copy as the visible program it is. The user started this process,
// so it may hand the foreground on; without that, Windows opens the copy's
// window inactive behind the one the user clicked. The copy's process id is
// known only once it runs, and by then it may already be showing its window,
// so the right is opened to any process before the start: the copy, starting
// next, is the one that asks.
bool StartCopy(const std::wstring& copy, const std::wstring& directory) {
    ::AllowSetForegroundWindow(ASFW_ANY);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = copy.c_str();
    info.lpParameters = directory.c_str();
    // The start-up show state reaches the copy's first window: it must not say hidden.
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return false;
    // A process handle means the copy runs (its image is mapped).
    base::unique_handle process(info.hProcess);
    return static_cast<bool>(process);
}

}  // namespace

void RelaunchFromCopy() {
    const std::wstring self = base::ModuleFileName();
    const std::wstring directory = base::DirectoryOf(self);
    bool started = false;
    for (int place = 1; !self.empty() && !started && place <= kRelaunchCopyPlaces; ++place) {
        const std::wstring copy = RelaunchCopyPath(place);
        if (copy.empty()) break;
        // A place whose copy is running (another game's wizard) cannot be
        // replaced; the next one is tried.
        base::unique_hfile lock = WriteLockedCopy(self, copy);
        // The new process has its image mapped when ShellExecuteExW returns;
        // only then may the lock go.
        if (lock) started = StartCopy(copy, directory);
    }
    if (!started) {
        ::MessageBoxW(nullptr, L"卸载程序无法启动，请关闭正在运行的其它卸载程序后重试", L"Error",
                      MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    std::exit(0);
}

}  // namespace app
