// The data-send client: fire-and-forget HTTP requests whose replies come back
// through completion callbacks. uninst.exe exports these by name so that other
// modules loaded into the process can use them too.
//
// A request queued with DataSend is performed by the client's sender thread,
// one at a time in queue order, each within net::kRequestTimeLimitMs; a
// failed one is tried once more on the sender's next pass, except a reply the
// client could not keep (beyond its size limit or beyond memory): fetching it
// again would only meet the same end. Its result is handed to the dispatcher
// thread, which calls the callback at the request's index in the callback
// table, one call at a time in the order results were queued. A callback never runs on the
// thread that queued the request, and it is not told whether the transfer
// failed (after two failures it gets the second attempt's response, usually
// empty).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "net/http_request.h"

#define UNINST_DATASEND_API __declspec(dllexport)

// A completion callback: (response, body, tag), each the address of a
// std::string that is valid only during the call. The body is the request's
// form body or query text, the tag the caller's text, both unchanged.
typedef void (*DataSendCallback)(void* response, void* body, void* tag);

// The client's one instance: its queues, its two threads and its callback
// table. Created on the first GetInstance (directly or through DataSend or an
// upload) and kept until the process ends.
class IDataSendUser {
public:
    // Both return the instance, creating it on the first call of either; only
    // that call's table (entries up to the first null) becomes the callback
    // table, later arguments are ignored. Null only if it could not be made.
    UNINST_DATASEND_API static IDataSendUser* GetInstance();
    UNINST_DATASEND_API static IDataSendUser* GetInstance(const DataSendCallback* callbacks);

    struct Request {
        std::string url;   // without query
        std::string body;  // form body of a POST, query of a GET
        int attempts = 0;  // failed attempts so far
        int callbackIndex = 0;
        int method = 0;  // non-zero: form POST; zero: GET
        int includeHeaders = 0;
        std::string cookie;  // empty: the cookie jar
        std::string tag;
        std::size_t maxReplyBytes = net::kUnlimitedReply;
    };
    struct Result {
        std::string response;
        std::string body;
        std::string tag;
        int callbackIndex = 0;
    };

    void QueueRequest(Request request);
    void QueueResult(Result result);  // dispatched later; dropped if its index has no callback

private:
    explicit IDataSendUser(const DataSendCallback* callbacks);
    void StartThreads();
    [[noreturn]] void RunSender();
    [[noreturn]] void RunDispatcher();
    void SendPass(std::deque<Request>& pending);
    void Deliver(Result& result) const;

    std::mutex requestLock_;
    std::mutex resultLock_;
    std::deque<Request> requests_;  // guarded by requestLock_
    std::deque<Result> results_;    // guarded by resultLock_
    // Set after each append, so that a thread with nothing to do can block
    // instead of polling (auto-reset; no lock needed).
    base::unique_handle requestQueued_;
    base::unique_handle resultQueued_;
    // Filled before the threads start, never changed afterwards: read without a lock.
    std::vector<DataSendCallback> callbacks_;
};

extern "C" {

// Queues a form POST (method non-zero) of `body` to `url`, or a GET (method 0)
// of url + "?" + body, or of the bare url when body is empty. A null or empty
// url does nothing. `callbacks` is used only if this call creates the client.
UNINST_DATASEND_API void DataSend(const char* body, const char* url, const DataSendCallback* callbacks,
                                  int callbackIndex, int method, const char* cookie, int includeHeaders,
                                  const char* tag);

// Uploads the file at `filePath` to url + "?" + query on a thread of its own
// (one attempt); the result goes to the callback whatever the outcome, with
// the query as its body.
UNINST_DATASEND_API void FileUpload(const char* query, const char* url, const char* filePath, const char* cookie,
                                    const DataSendCallback* callbacks, int callbackIndex,
                                    net::ProgressCallback progress, void* progressData, const char* tag);

// Downloads `url` into the file at `filePath` on a thread of its own. No
// completion callback; the progress callback is the only feedback.
UNINST_DATASEND_API void FileDownload(const char* url, const wchar_t* filePath, const char* cookie,
                                      net::ProgressCallback progress, void* progressData);

}  // extern "C"

namespace net {

// DataSend for callers inside the program that know how long a real reply can
// be: a reply longer than maxReplyBytes is abandoned as soon as it passes the
// limit, without being kept or fetched again, and reaches the callback as an
// empty response.
void DataSendWithReplyLimit(const char* body, const char* url, const DataSendCallback* callbacks, int callbackIndex,
                            int method, const char* cookie, int includeHeaders, const char* tag,
                            std::size_t maxReplyBytes);

}  // namespace net
