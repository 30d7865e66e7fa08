#include "app/relaunch.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/fresh_file.h"
#include "base/module_path.h"
#include "base/text.h"

namespace app {

namespace {

// The copy is written and compared a piece at a time, so the first process
// never holds more of the executable than two pieces, however large it is.
constexpr DWORD kPieceSize = 1 << 20;

// Fills `piece` from the file; fewer bytes (`length`) only at its end.
bool ReadPiece(HANDLE file, std::vector<char>& piece, DWORD& length) {
    length = 0;
    while (length < piece.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, piece.data() + length, static_cast<DWORD>(piece.size()) - length, &read, nullptr)) {
            return false;
        }
        if (read == 0) break;
        length += read;
    }
    return true;
}

bool WriteAll(HANDLE file, const char* bytes, DWORD length) {
    while (length > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes, length, &written, nullptr) || written == 0) return false;
        bytes += written;
        length -= written;
    }
    return true;
}

bool CopyToEnd(HANDLE from, HANDLE to, std::vector<char>& piece) {
    for (;;) {
        DWORD length = 0;
        if (!ReadPiece(from, piece, length)) return false;
        if (length == 0) return ::FlushFileBuffers(to) != 0;
        if (!WriteAll(to, piece.data(), length)) return false;
    }
}

// Whether both files hold the same bytes from where they stand to their ends.
bool SameToEnd(HANDLE a, HANDLE b, std::vector<char>& pieceA, std::vector<char>& pieceB) {
    for (;;) {
        DWORD lengthA = 0;
        DWORD lengthB = 0;
        if (!ReadPiece(a, pieceA, lengthA) || !ReadPiece(b, pieceB, lengthB) || lengthA != lengthB) return false;
        if (lengthA == 0) return true;
        if (std::memcmp(pieceA.data(), pieceB.data(), lengthA) != 0) return false;
    }
}

}  // namespace

base::unique_hfile WriteLockedCopy(const std::wstring& source, const std::wstring& destination) {
    // Read twice, to write the copy and to check it; no one may write to the
    // source in between (a running executable cannot be written to anyway).
    base::unique_hfile in(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) return {};
    std::vector<char> piece(kPieceSize);

    // A hard or symbolic link planted at the destination is dropped, not
    // written through.
    {
        base::unique_hfile out = base::CreateFreshFile(destination);
        if (!out || !CopyToEnd(in.get(), out.get(), piece)) return {};
    }

    // The loader refuses an image that someone holds open for writing, so the
    // copy is reopened read-only; the check below proves nobody swapped it in
    // the moment between.
    base::unique_hfile locked(::CreateFileW(destination.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!locked) return {};
    LARGE_INTEGER start = {};
    if (!::SetFilePointerEx(in.get(), start, nullptr, FILE_BEGIN)) return {};
    std::vector<char> copied(kPieceSize);
    if (!SameToEnd(in.get(), locked.get(), piece, copied)) return {};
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
    // The copy works in its own folder, not in the one this process was
    // started in: that is usually the game's folder (a shortcut's working
    // folder), and a folder that a process works in cannot be removed.
    const std::wstring copyFolder = base::DirectoryOf(copy);
    info.lpDirectory = copyFolder.c_str();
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
