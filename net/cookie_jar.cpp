#include "net/cookie_jar.h"

#include <windows.h>
#include <io.h>
#include <shlobj.h>

#include <cwchar>
#include <mutex>

#include "base/file_io.h"
#include "net/jar_folder_check.h"
#include "net/make_directories.h"

namespace net {
namespace {

constexpr wchar_t kJarName[] = L"VazeClientCookie.txt";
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

// The jar's folder: its path up to the file name (empty when the cookies
// folder is unknown).
std::wstring JarFolderPath() {
    const std::wstring jar = CookieJarWidePath();
    return jar.substr(0, jar.size() - (sizeof(kJarFileName) / sizeof(wchar_t) - 1));
}

bool HasCookie(const char* cookie) { return cookie != nullptr && cookie[0] != '\0'; }

void UseJar(CURL* handle, const std::string& path) {
    ::curl_easy_setopt(handle, CURLOPT_COOKIEJAR, path.c_str());
    ::curl_easy_setopt(handle, CURLOPT_COOKIEFILE, path.c_str());
}

// libcurl's cookie engine without a file: cookies the server sets during
// the transfer are kept for it, and nothing is read or written.
void KeepCookiesInMemory(CURL* handle) { ::curl_easy_setopt(handle, CURLOPT_COOKIEFILE, ""); }

}  // namespace

std::wstring CookieJarWidePath() {
    ComputeJarPaths();
    return jarWidePath;
}

std::string CookieJarPath() {
    ComputeJarPaths();
    return jarUtf8Path;
}

void JarAwareHandle::ApplyCookieRule(const char* cookie, JarFolders folders) {
    if (!handle_) return;
    CURL* handle = handle_.get();
    if (HasCookie(cookie)) {
        ::curl_easy_setopt(handle, CURLOPT_COOKIE, cookie);
        return;
    }
    const std::wstring folder = JarFolderPath();
    if (folders == JarFolders::kCreateMissing && ::_waccess(CookieJarWidePath().c_str(), 0) != 0) {
        // Folders made through a link would be made in someone else's place.
        if (!NearestFolderIsUnredirected(folder)) {
            KeepCookiesInMemory(handle);
            return;
        }
        if (!MakeParentDirectories(CookieJarWidePath().c_str())) return;
    }
    jarFolder_ = OpenUnredirectedFolder(folder);
    if (!jarFolder_ || !IsPlainJarFile(jarFolder_.get(), folder, kJarName)) {
        jarFolder_.reset();
        KeepCookiesInMemory(handle);
        return;
    }
    UseJar(handle, CookieJarPath());
}

JarAwareHandle::~JarAwareHandle() {
    if (handle_ && jarFolder_) {
        const std::wstring folder = JarFolderPath();
        // Without a jar file libcurl writes nothing; the cookies read and
        // received stay in the handle until it goes.
        if (!IsUnredirectedFolder(folder) || !IsPlainJarFile(jarFolder_.get(), folder, kJarName))
            ::curl_easy_setopt(handle_.get(), CURLOPT_COOKIEJAR, static_cast<const char*>(nullptr));
    }
    handle_.reset();  // rewrites the jar while its folder is still held
}

}  // namespace net
