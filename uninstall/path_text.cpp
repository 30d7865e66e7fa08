#include "uninstall/path_text.h"

#include <windows.h>

namespace uninstall {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

std::wstring WithBackslashes(std::wstring_view path) {
    std::wstring result(path);
    for (wchar_t& c : result) {
        if (c == L'/') c = L'\\';
    }
    return result;
}

// Where the component starting at `from` ends (a separator or the end).
size_t ComponentEnd(const std::wstring& path, size_t from) {
    const size_t end = path.find(L'\\', from);
    return end == std::wstring::npos ? path.size() : end;
}

// The root of a fully qualified path (backslashes only), without its trailing
// separator: "C:", "\\server\share", "\\?\C:", "\\?\UNC\server\share".
std::wstring RootOf(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    size_t end = 0;
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        end = ComponentEnd(path, ComponentEnd(path, 8) + 1);
    } else if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0) {
        end = ComponentEnd(path, 4);
    } else {
        end = ComponentEnd(path, ComponentEnd(path, 2) + 1);
    }
    return path.substr(0, end);
}

std::wstring_view WithoutTrailingSeparators(std::wstring_view path) {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

}  // namespace

bool IsFullyQualifiedPath(std::wstring_view path) {
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
    if (path.size() >= 4 && (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) return path.size() > 4;
    // \\server\share: both parts present.
    size_t serverEnd = 2;
    while (serverEnd < path.size() && !IsSeparator(path[serverEnd])) ++serverEnd;
    return serverEnd > 2 && serverEnd + 1 < path.size() && !IsSeparator(path[serverEnd + 1]);
}

bool IsRootPath(std::wstring_view path) { return IsFullyQualifiedPath(path) && AncestorPaths(path).empty(); }

std::vector<std::wstring> AncestorPaths(std::wstring_view path) {
    if (!IsFullyQualifiedPath(path)) return {};
    const std::wstring whole = WithBackslashes(path);
    const std::wstring root = RootOf(whole);
    std::vector<std::wstring> components;
    for (size_t at = root.size(); at < whole.size();) {
        const size_t end = ComponentEnd(whole, at);
        if (end > at) components.push_back(whole.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::wstring> ancestors;
    for (size_t count = components.size(); count-- > 0;) {
        std::wstring ancestor = root + L"\\";
        for (size_t k = 0; k < count; ++k) ancestor += (k == 0 ? L"" : L"\\") + components[k];
        ancestors.push_back(std::move(ancestor));
    }
    return ancestors;
}

bool SamePathText(std::wstring_view a, std::wstring_view b) {
    const std::wstring left = WithBackslashes(WithoutTrailingSeparators(a));
    const std::wstring right = WithBackslashes(WithoutTrailingSeparators(b));
    return ::CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                  static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace uninstall
