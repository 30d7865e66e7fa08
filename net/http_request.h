// Blocking HTTP requests over libcurl. Each call performs one transfer on an
// easy handle of its own (no connection is reused) and returns libcurl's
// result code: 0 means the HTTP exchange completed, whatever its status, so a
// 404 page is a success with that page as the response. Nothing retries.
// Safe to call from several threads at once.
//
// Texts are narrow and NUL-terminated; URLs are complete ("http://...").
// A cookie argument that is non-empty becomes the Cookie header and the
// cookie jar (see cookie_jar.h) is neither read nor written; an empty one
// means the cookie jar.
#pragma once

#include <cstddef>
#include <string>

namespace net {

// Time limit of a whole PostForm or HttpGet exchange, connecting included. The
// program's replies are a few kilobytes; a minute carries one even over a link
// of a few kilobytes a second after a slow name lookup and handshake, while a
// server that accepts and then stays silent holds the caller (the data-send
// sender, whose queue waits behind it) for a bounded time instead of for the
// rest of the process.
constexpr long kRequestTimeLimitMs = 60 * 1000;

constexpr std::size_t kUnlimitedReply = static_cast<std::size_t>(-1);

// The longest reply the program itself reads from any of its servers: the
// statistics servers answer with a few bytes of JSON, the survey server with a
// few kilobytes. A longer reply is nobody's real answer, and holding it could
// take the memory of the 32-bit process, so it is dropped as it passes this
// size and counts as no reply at all.
constexpr std::size_t kReplyLimitBytes = 64 * 1024;

// What a PostForm or HttpGet may take. A reply longer than maxReplyBytes
// (headers included when asked for) is abandoned as it passes the limit: the
// response text comes back empty, and the result is libcurl's write error, as
// for a reply that does not fit into memory.
struct RequestLimits {
    long timeLimitMs = kRequestTimeLimitMs;
    std::size_t maxReplyBytes = kUnlimitedReply;
};

// True for the result of a PostForm or HttpGet whose reply was abandoned for
// its size (over maxReplyBytes, or more than memory could hold).
bool ReplyWasNotKept(int result);

// libcurl's progress-callback form: (progress data, download total, downloaded,
// upload total, uploaded); a non-zero return aborts the transfer.
using ProgressCallback = int (*)(void* progressData, double downloadTotal, double downloaded,
                                 double uploadTotal, double uploaded);

// Form POST with "Content-Type:application/x-www-form-urlencoded;charset=UTF-8".
// The body goes out unchanged (the caller encodes it). With includeHeaders
// non-zero the response starts with the status line and headers.
int PostForm(const char* cookie, const char* url, const char* body, std::string& response, int includeHeaders,
             const RequestLimits& limits = RequestLimits());

// Plain GET of `url`, which already carries its query.
int HttpGet(const char* url, std::string& response, const char* cookie, int includeHeaders,
            const RequestLimits& limits = RequestLimits());

// Multipart upload of the file at `filePath` (in the ANSI code page) as the
// part "fileKey". A failed transfer writes
// "curl_easy_perform() failed: <reason>\n" to stderr.
int UploadFile(void* progressData, const char* url, const char* cookie, const char* filePath,
               std::string& response, ProgressCallback progress);

// GET into the file at `filePath` (its folders are made). Whatever arrives,
// an error page or the part before a failure, stays in the file; nothing is
// reported. No request is sent when the file cannot be opened.
void DownloadToFile(const char* url, const wchar_t* filePath, const char* cookie, ProgressCallback progress,
                    void* progressData);

// Form POST with libcurl's default content type, no cookies, and time limits
// in whole seconds for connecting and for the whole transfer. A reply longer
// than maxReplyBytes is dropped as for PostForm: an empty response and
// libcurl's write error.
int PostWithTimeouts(const char* url, const char* body, std::string& response, long connectTimeoutSeconds,
                     long totalTimeoutSeconds, std::size_t maxReplyBytes = kUnlimitedReply);

}  // namespace net
