#include "net/cookie_jar.h"

#include <windows.h>
#include <io.h>
#include <shlobj.h>

#include <cwchar>
#include <mutex>

#include "base/file_io.h"
#include "net/make_directories.h"

namespace net {
namespace {

constexpr wchar_t kJarFileName[] = L"\\VazeClientCookie.txt";

// Plain storage, so that it outlives every transfer thread at process exit.
// The UTF-8 form may take three bytes for each UTF-16 unit.
wchar_t jarWidePath[MAX_PATH + sizeof(kJarFileName) / sizeof(wchar_t)];
char jarUtf8Path[3 * (MAX_PATH + sizeof(kJarFileName) / sizeof(wchar_t))];

void ComputeJarPaths() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::wstring folder = base::SpecialFolderPath(CSIDL_COOKIES, false);
        jarWidePath[folder.copy(jarWidePath, MAX_PATH - 1)] = L'\0';
        std::wcscat(jarWidePath, kJarFileName);
        if (::WideCharToMultiByte(CP_UTF8, 0, jarWidePath, -1, jarUtf8Path, sizeof(jarUtf8Path), nullptr,
                                  nullptr) == 0)
            jarUtf8Path[0] = '\0';
    });
}

bool HasCookie(const char* cookie) { return cookie != nullptr && cookie[0] != '\0'; }

void UseJar(CURL* handle, const std::string& path) {
    ::curl_easy_setopt(handle, CURLOPT_COOKIEJAR, path.c_str());
    ::curl_easy_setopt(handle, CURLOPT_COOKIEFILE, path.c_str());
}

}  // namespace

std::wstring CookieJarWidePath() {
    ComputeJarPaths();
    return jarWidePath;
}

std::string CookieJarPath() {
    ComputeJarPaths();
    return jarUtf8Path;
}

void ApplyCookieRuleCreatingFolders(CURL* handle, const char* cookie) {
    if (HasCookie(cookie)) {
        ::curl_easy_setopt(handle, CURLOPT_COOKIE, cookie);
        return;
    }
    const std::wstring path = CookieJarWidePath();
    if (::_waccess(path.c_str(), 0) != 0 && !MakeParentDirectories(path.c_str())) return;
    UseJar(handle, CookieJarPath());
}

void ApplyCookieRule(CURL* handle, const char* cookie) {
    if (HasCookie(cookie)) {
        ::curl_easy_setopt(handle, CURLOPT_COOKIE, cookie);
        return;
    }
    UseJar(handle, CookieJarPath());
}

}  // namespace net
