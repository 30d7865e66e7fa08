/*
 * Answers questions about processes and files through Win32 calls and turns a failed call into an
 * empty, zero or false answer, or for a path into the path it was given. A process is known by its
 * id together with its creation time, because Windows gives the id of an ended process to later
 * ones. The functions that take a process handle only borrow it. Those that take a path open what
 * they need on each call.
 */
#include "machine/process_identity.h"

#include <cwchar>
#include <vector>

#include "base/final_path.h"
#include "machine/system_library.h"

namespace machine {

std::uint64_t ProcessStartTime(HANDLE process) {
    FILETIME created = {};
    FILETIME exited = {};
    FILETIME kernel = {};
    FILETIME user = {};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 2
    // give 0x100000002.
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

base::unique_handle OpenSameProcess(DWORD processId, std::uint64_t startTime, DWORD access) {
    base::unique_handle process(::OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // The time is read through the handle just opened, and an open handle keeps the id from being
    // reused, so the match stays true for the caller. A `startTime` of 0 is refused because 0 also
    // means an unreadable time, and two failures would otherwise count as a match.
    if (!process || startTime == 0 || ProcessStartTime(process.get()) != startTime) return {};
    return process;
}

std::wstring ProcessImagePath(HANDLE process) {
    std::vector<wchar_t> path(MAX_PATH);
    // The sizes tried are 260, 1040, 4160 and 16640 characters; a path too long for the last gives
    // an empty result.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = static_cast<DWORD>(path.size());
        if (::QueryFullProcessImageNameW(process, 0, path.data(), &length)) return std::wstring(path.data(), length);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        path.resize(path.size() * 4);
    }
    return {};
}

bool RunsAsSystemAccount(HANDLE process) {
    base::unique_handle token;
    if (!::OpenProcessToken(process, TOKEN_QUERY, token.put())) return false;
    // The first call has no buffer and is expected to fail; it only reports the size needed.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<ULONG_PTR> buffer(size / sizeof(ULONG_PTR) + 1);  // aligned for the SID it holds
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
    // The SID lies inside `buffer`, which must outlive the checks below.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    return ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinLocalServiceSid) ||
           ::IsWellKnownSid(sid, WinNetworkServiceSid);
}

std::wstring FinalPathOfName(const std::wstring& path) {
    // No access is asked for: only the name is wanted, and a file another
    // program has open for writing can still be opened this way.
    const base::unique_hfile file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return path;
    const std::wstring finalPath = base::FinalPathOf(file.get());
    return finalPath.empty() ? path : finalPath;
}

std::wstring FileDescriptionOf(const std::wstring& path) {
    // version.dll is not a known DLL: taken from the system folder only, for
    // each call (a search cut off by its deadline may run on while the
    // program exits).
    const SystemLibrary version(L"version.dll");
    using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    const auto infoSize = version.Find<SizeFunction>("GetFileVersionInfoSizeW");
    const auto info = version.Find<InfoFunction>("GetFileVersionInfoW");
    const auto query = version.Find<QueryFunction>("VerQueryValueW");
    if (infoSize == nullptr || info == nullptr || query == nullptr) return {};

    DWORD ignored = 0;
    const DWORD size = infoSize(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<unsigned char> block(size);
    if (!info(path.c_str(), 0, size, block.data())) return {};

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    if (!query(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        translations == nullptr) {
        return {};
    }
    // `length` counts bytes: 8 means two language and code page pairs.
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
        wchar_t key[64];
        // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\FileDescription",
        // 40 characters, which fits the key buffer.
        std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translations[i].language,
                      translations[i].codePage);
        wchar_t* text = nullptr;
        UINT textLength = 0;
        if (query(block.data(), key, reinterpret_cast<void**>(&text), &textLength) && text != nullptr &&
            textLength > 0) {
            // The reported length can include the closing zero, so the text is cut at the first
            // one. The first translation with a non-empty description wins.
            std::wstring description(text, wcsnlen(text, textLength));
            if (!description.empty()) return description;
        }
    }
    return {};
}

}  // namespace machine
