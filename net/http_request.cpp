#include "net/http_request.h"

#include <curl/curl.h>  // before windows.h: it brings winsock2.h
#include <windows.h>

#include <cstdio>

#include "base/text.h"
#include "net/cookie_jar.h"
#include "net/curl_handles.h"
#include "net/make_directories.h"
#include "net/write_callbacks.h"

namespace net {
namespace {

constexpr char kFormContentType[] = "Content-Type:application/x-www-form-urlencoded;charset=UTF-8";

void ReportUploadFailure(CURLcode result) {
    std::fprintf(stderr, "curl_easy_perform() failed: %s\n", ::curl_easy_strerror(result));
}

struct Progress {
    ProgressCallback callback;
    void* data;
};

// Hands libcurl's progress figures to the caller's callback in its form.
int ForwardProgress(void* clientp, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                    curl_off_t uploaded) {
    const auto* progress = static_cast<const Progress*>(clientp);
    try {
        return progress->callback(progress->data, static_cast<double>(downloadTotal),
                                  static_cast<double>(downloaded), static_cast<double>(uploadTotal),
                                  static_cast<double>(uploaded));
    } catch (...) {  // nothing may unwind through libcurl: stop the transfer instead
        return 1;
    }
}

void WatchProgress(CURL* handle, const Progress& progress) {
    if (progress.callback == nullptr) return;
    ::curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    ::curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ForwardProgress);
    ::curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &progress);
}

// A null body is an empty one: libcurl would otherwise read the body from
// the standard input through its default read function.
const char* BodyOrEmpty(const char* body) { return body != nullptr ? body : ""; }

void CollectInto(CURL* handle, std::string& response) {
    ::curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendToString);
    ::curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
}

// `bounded` must outlive the transfer.
void CollectUpTo(CURL* handle, BoundedText& bounded) {
    if (bounded.maxBytes == kUnlimitedReply) {
        CollectInto(handle, *bounded.text);
    } else {
        ::curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendWithinLimit);
        ::curl_easy_setopt(handle, CURLOPT_WRITEDATA, &bounded);
    }
}

// A new easy handle naming `url`; empty when libcurl has none.
unique_curl NewRequest(const char* url) {
    unique_curl handle = NewEasyHandle();
    if (handle) ::curl_easy_setopt(handle.get(), CURLOPT_URL, url);
    return handle;
}

void PostBody(CURL* handle, const char* body) {
    ::curl_easy_setopt(handle, CURLOPT_POST, 1L);
    ::curl_easy_setopt(handle, CURLOPT_POSTFIELDS, BodyOrEmpty(body));
}

// What the form post and the plain GET share: the reply (with its headers when
// asked) kept within the limits, the cookie rule, no signals.
int PerformWithinLimits(JarAwareHandle& request, const char* cookie, int includeHeaders, std::string& response,
                        const RequestLimits& limits) {
    CURL* handle = request.get();
    if (includeHeaders != 0) ::curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
    request.ApplyCookieRule(cookie, JarFolders::kCreateMissing);
    BoundedText bounded{&response, limits.maxReplyBytes};
    CollectUpTo(handle, bounded);
    ::curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.timeLimitMs);
    ::curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    return ::curl_easy_perform(handle);
}

}  // namespace

bool ReplyWasNotKept(int result) { return result == CURLE_WRITE_ERROR; }

int PostForm(const char* cookie, const char* url, const char* body, std::string& response, int includeHeaders,
             const RequestLimits& limits) {
    const unique_curl_slist headers(::curl_slist_append(nullptr, kFormContentType));  // outlives the handle
    JarAwareHandle handle(NewRequest(url));
    if (!handle) return CURLE_BAD_FUNCTION_ARGUMENT;  // what every call on a missing handle gives
    ::curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    PostBody(handle.get(), body);
    return PerformWithinLimits(handle, cookie, includeHeaders, response, limits);
}

int HttpGet(const char* url, std::string& response, const char* cookie, int includeHeaders,
            const RequestLimits& limits) {
    JarAwareHandle handle(NewRequest(url));
    if (!handle) return CURLE_BAD_FUNCTION_ARGUMENT;
    return PerformWithinLimits(handle, cookie, includeHeaders, response, limits);
}

int UploadFile(void* progressData, const char* url, const char* cookie, const char* filePath,
               std::string& response, ProgressCallback progress) {
    unique_curl_mime form;  // outlives the handle
    JarAwareHandle handle(NewRequest(url));
    if (!handle) return CURLE_FAILED_INIT;
    CURL* h = handle.get();
    // The file's base name goes out as the part's file name; libcurl picks
    // the content type from its extension.
    form.reset(::curl_mime_init(h));
    curl_mimepart* part = ::curl_mime_addpart(form.get());
    if (part == nullptr) return CURLE_OUT_OF_MEMORY;
    ::curl_mime_name(part, "fileKey");
    // libcurl opens the file (and takes the part's file name) from UTF-8.
    const std::string utf8Path = filePath != nullptr ? base::ToUtf8(base::FromCodePage(filePath, CP_ACP)) : "";
    const CURLcode fileResult = ::curl_mime_filedata(part, filePath != nullptr ? utf8Path.c_str() : nullptr);
    if (fileResult != CURLE_OK) {  // unreadable file: fails as the transfer would
        ReportUploadFailure(fileResult);
        return fileResult;
    }
    ::curl_easy_setopt(h, CURLOPT_MIMEPOST, form.get());
    CollectInto(h, response);
    handle.ApplyCookieRule(cookie, JarFolders::kTakeAsFound);
    const Progress watched{progress, progressData};
    WatchProgress(h, watched);
    const CURLcode result = ::curl_easy_perform(h);
    if (result != CURLE_OK) ReportUploadFailure(result);
    return result;
}

void DownloadToFile(const char* url, const wchar_t* filePath, const char* cookie, ProgressCallback progress,
                    void* progressData) {
    JarAwareHandle handle(NewRequest(url));
    if (!handle) return;
    CURL* h = handle.get();
    ::curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    ::curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    ::curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
    handle.ApplyCookieRule(cookie, JarFolders::kTakeAsFound);
    const Progress watched{progress, progressData};
    WatchProgress(h, watched);
    if (!MakeParentDirectories(filePath)) return;
    const base::unique_file file(::_wfopen(filePath, L"wb"));  // closed before the handle is released
    if (!file) return;
    ::curl_easy_setopt(h, CURLOPT_WRITEDATA, file.get());
    ::curl_easy_perform(h);
}

int PostWithTimeouts(const char* url, const char* body, std::string& response, long connectTimeoutSeconds,
                     long totalTimeoutSeconds, std::size_t maxReplyBytes) {
    const unique_curl handle = NewRequest(url);
    if (!handle) return CURLE_BAD_FUNCTION_ARGUMENT;
    CURL* h = handle.get();
    PostBody(h, body);
    BoundedText bounded{&response, maxReplyBytes};  // outlives the transfer
    CollectUpTo(h, bounded);
    ::curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    ::curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    ::curl_easy_setopt(h, CURLOPT_TIMEOUT, totalTimeoutSeconds);
    return ::curl_easy_perform(h);
}

}  // namespace net
