#include "net/cookie_jar.h"

#include <windows.h>
#include <io.h>
#include <shlobj.h>

#include <cstring>
#include <mutex>

#include "net/make_directories.h"

namespace net {
namespace {

constexpr char kJarFileName[] = "\\VazeClientCookie.txt";

// Plain storage, so that it outlives every transfer thread at process exit.
char jarPath[MAX_PATH + sizeof(kJarFileName)];

bool HasCookie(const char* cookie) { return cookie != nullptr && cookie[0] != '\0'; }

void UseJar(CURL* handle, const std::string& path) {
    ::curl_easy_setopt(handle, CURLOPT_COOKIEJAR, path.c_str());
    ::curl_easy_setopt(handle, CURLOPT_COOKIEFILE, path.c_str());
}

}  // namespace

std::string CookieJarPath() {
    static std::once_flag once;
    std::call_once(once, [] {
        char folder[MAX_PATH] = {};
        if (!::SHGetSpecialFolderPathA(nullptr, folder, CSIDL_COOKIES, FALSE)) folder[0] = '\0';
        folder[MAX_PATH - 1] = '\0';
        std::strcpy(jarPath, folder);
        std::strcat(jarPath, kJarFileName);
    });
    return jarPath;
}

void ApplyCookieRuleCreatingFolders(CURL* handle, const char* cookie) {
    if (HasCookie(cookie)) {
        ::curl_easy_setopt(handle, CURLOPT_COOKIE, cookie);
        return;
    }
    const std::string path = CookieJarPath();
    if (::_access(path.c_str(), 0) != 0 && !MakeParentDirectories(path.c_str())) return;
    UseJar(handle, path);
}

void ApplyCookieRule(CURL* handle, const char* cookie) {
    if (HasCookie(cookie)) {
        ::curl_easy_setopt(handle, CURLOPT_COOKIE, cookie);
        return;
    }
    UseJar(handle, CookieJarPath());
}

}  // namespace net
