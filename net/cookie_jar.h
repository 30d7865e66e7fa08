// Where the program keeps its cookies, and the rule that chooses between an
// explicit Cookie header and that cookie jar for a transfer.
//
// libcurl reads the jar when a transfer starts and rewrites it when the
// transfer's easy handle is released, with the program's administrator
// rights, in a folder that belongs to the user. So the jar is used only while
// its folder and the jar itself are what the jar's path claims to be
// (jar_folder_check.h); the folder is held open from the first check until
// the handle is gone, and checked with the jar again just before the rewrite.
// Where the check fails the transfer keeps its cookies in memory only, and
// works as it would without a jar.
#pragma once

#include <curl/curl.h>

#include <string>
#include <utility>

#include "base/unique_handle.h"
#include "net/curl_handles.h"

namespace net {

// The current user's cookies folder followed by "\VazeClientCookie.txt"; just
// the file name with its backslash when the folder is unknown. Computed on
// first use and kept for the life of the process. The folder comes from the
// wide shell call, so a profile whose name the ANSI code page cannot spell
// still gets its jar.
std::wstring CookieJarWidePath();

// The same path in UTF-8: libcurl is built with Unicode file names and takes
// every file name in that form.
std::string CookieJarPath();

// Whether the cookie rule first makes the jar's missing folders (the form
// post and the GET) or takes the jar as it finds it (uploads, downloads).
enum class JarFolders { kCreateMissing, kTakeAsFound };

// An easy handle with its use of the cookie jar. Released in the order the
// jar needs: the jar checked once more (and forgotten by the handle when it
// is no longer a plain file of its own folder), the handle (libcurl rewrites
// the jar), and then the folder.
class JarAwareHandle {
public:
    explicit JarAwareHandle(unique_curl handle) : handle_(std::move(handle)) {}
    ~JarAwareHandle();
    JarAwareHandle(const JarAwareHandle&) = delete;
    JarAwareHandle& operator=(const JarAwareHandle&) = delete;

    CURL* get() const { return handle_.get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // A non-empty cookie is sent as the Cookie header and the jar is left
    // alone. Otherwise the jar is read before and rewritten after the
    // transfer, when it passes the check; when it does not, the transfer's
    // cookies stay in memory. With kCreateMissing a missing jar's folders are
    // made first, and when they cannot be, the transfer has no cookie
    // handling at all.
    void ApplyCookieRule(const char* cookie, JarFolders folders);

private:
    base::unique_hfile jarFolder_;  // held while the handle may rewrite the jar
    unique_curl handle_;
};

}  // namespace net
