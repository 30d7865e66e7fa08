#include "uninstall/install_folder.h"

#include <algorithm>
#include <vector>

namespace uninstall {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

std::wstring VerbatimPath(const std::wstring& path) {
    // The root: "C:\" or "\\server\share"; everything after it is segments.
    std::wstring prefix;
    size_t rest = 0;
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) {
        prefix = L"\\\\?\\" + path.substr(0, 2);
        rest = 3;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        if (path.size() >= 3 && (path[2] == L'?' || path[2] == L'.')) return path;  // already a device or verbatim path
        // Server and share are the first two segments, which ".." cannot leave.
        const size_t server = 2;
        const size_t serverEnd = path.find_first_of(L"\\/", server);
        if (serverEnd == std::wstring::npos || serverEnd == server) return path;
        const size_t shareEnd = std::min(path.find_first_of(L"\\/", serverEnd + 1), path.size());
        if (shareEnd == serverEnd + 1) return path;
        prefix = L"\\\\?\\UNC\\" + path.substr(server, serverEnd - server) + L"\\" +
                 path.substr(serverEnd + 1, shareEnd - serverEnd - 1);
        rest = shareEnd;
    } else {
        return path;  // not a full path: refused elsewhere, never opened as one
    }
    std::vector<std::wstring> segments;
    for (size_t start = rest; start < path.size();) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring segment = path.substr(start, end - start);
        if (segment == L"..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != L".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::wstring verbatim = prefix;
    if (segments.empty()) verbatim += L'\\';  // a root keeps its separator
    for (const std::wstring& segment : segments) verbatim += L'\\' + segment;
    return verbatim;
}

base::unique_hfile OpenFolderNoFollow(const std::wstring& path) {
    if (path.empty()) return {};
    const DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return base::unique_hfile(::CreateFileW(VerbatimPath(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool ReadFolderIdentity(HANDLE folder, FolderIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(folder, &info)) return false;
    identity.volumeSerial = info.dwVolumeSerialNumber;
    identity.fileIndex = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace uninstall
