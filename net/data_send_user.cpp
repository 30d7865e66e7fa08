#include "net/data_send.h"

#include <windows.h>

#include <thread>
#include <utility>

namespace {

// The sender waits this long between passes while requests are pending, so
// a retry comes at least this much later than the failure.
constexpr DWORD kSenderPassMs = 10;
constexpr DWORD kDispatcherPassMs = 5;

// Waits for the next pass: a short sleep while there is work in hand, and
// otherwise until something is queued. Blocking saves the cost of waking
// hundreds of times a second for nothing.
void WaitForWork(HANDLE queued, bool workInHand, DWORD passMs) {
    if (workInHand || queued == nullptr)
        ::Sleep(passMs);
    else
        ::WaitForSingleObject(queued, INFINITE);
}

std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

int Perform(const IDataSendUser::Request& request, std::string& response) {
    net::RequestLimits limits;
    limits.maxReplyBytes = request.maxReplyBytes;
    if (request.method != 0)
        return net::PostForm(request.cookie.c_str(), request.url.c_str(), request.body.c_str(), response,
                             request.includeHeaders, limits);
    const std::string address = request.body.empty() ? request.url : request.url + "?" + request.body;
    return net::HttpGet(address.c_str(), response, request.cookie.c_str(), request.includeHeaders, limits);
}

// A reply that was not kept (over its limit, or beyond memory) would end the
// same way when fetched again.
bool WorthRetrying(int result, const IDataSendUser::Request& request) {
    return result != 0 && !net::ReplyWasNotKept(result) && request.attempts != 1;
}

}  // namespace

IDataSendUser::IDataSendUser(const DataSendCallback* callbacks)
    : requestQueued_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      resultQueued_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    for (; callbacks != nullptr && *callbacks != nullptr; ++callbacks) callbacks_.push_back(*callbacks);
}

IDataSendUser* IDataSendUser::GetInstance() { return GetInstance(nullptr); }

IDataSendUser* IDataSendUser::GetInstance(const DataSendCallback* callbacks) {
    // A function-local static is initialised exactly once even when the first
    // calls race. The instance is never destroyed: its threads run until the
    // process ends, so it must outlive every static destructor.
    static IDataSendUser* const instance = [callbacks]() -> IDataSendUser* {
        try {
            auto* created = new IDataSendUser(callbacks);
            created->StartThreads();
            return created;
        } catch (...) {
            return nullptr;
        }
    }();
    return instance;
}

void IDataSendUser::StartThreads() {
    std::thread([this] { RunSender(); }).detach();      // sender: performs queued requests
    std::thread([this] { RunDispatcher(); }).detach();  // dispatcher: runs completion callbacks
}

void IDataSendUser::QueueRequest(Request request) {
    {
        std::lock_guard<std::mutex> lock(requestLock_);
        requests_.push_back(std::move(request));
    }
    if (requestQueued_) ::SetEvent(requestQueued_.get());
}

void IDataSendUser::QueueResult(Result result) {
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        results_.push_back(std::move(result));
    }
    if (resultQueued_) ::SetEvent(resultQueued_.get());
}

void IDataSendUser::RunSender() {
    std::deque<Request> pending;  // this thread's own
    for (;;) {
        try {
            {
                std::lock_guard<std::mutex> lock(requestLock_);
                for (auto& request : requests_) pending.push_back(std::move(request));
                requests_.clear();
            }
            SendPass(pending);
        } catch (...) {  // out of memory: what is pending stays pending
        }
        WaitForWork(requestQueued_.get(), !pending.empty(), kSenderPassMs);
    }
}

// Tries every pending request once; a first failure waits for the next pass.
void IDataSendUser::SendPass(std::deque<Request>& pending) {
    for (auto it = pending.begin(); it != pending.end();) {
        std::string response;
        const int result = Perform(*it, response);
        if (WorthRetrying(result, *it)) {
            ++it->attempts;
            ++it;
            continue;
        }
        QueueResult(Result{std::move(response), it->body, it->tag, it->callbackIndex});
        it = pending.erase(it);
    }
}

void IDataSendUser::RunDispatcher() {
    for (;;) {
        std::deque<Result> batch;
        try {
            {
                std::lock_guard<std::mutex> lock(resultLock_);
                batch.swap(results_);
            }
        } catch (...) {
        }
        for (auto& result : batch) Deliver(result);
        WaitForWork(resultQueued_.get(), false, kDispatcherPassMs);
    }
}

void IDataSendUser::Deliver(Result& result) const {
    if (result.callbackIndex < 0 || static_cast<size_t>(result.callbackIndex) >= callbacks_.size()) return;
    try {
        callbacks_[static_cast<size_t>(result.callbackIndex)](&result.response, &result.body, &result.tag);
    } catch (...) {  // a throwing callback must not end the dispatcher
    }
}

void DataSend(const char* body, const char* url, const DataSendCallback* callbacks, int callbackIndex, int method,
              const char* cookie, int includeHeaders, const char* tag) {
    net::DataSendWithReplyLimit(body, url, callbacks, callbackIndex, method, cookie, includeHeaders, tag,
                                net::kUnlimitedReply);
}

void net::DataSendWithReplyLimit(const char* body, const char* url, const DataSendCallback* callbacks,
                                 int callbackIndex, int method, const char* cookie, int includeHeaders,
                                 const char* tag, std::size_t maxReplyBytes) {
    try {
        IDataSendUser* user = IDataSendUser::GetInstance(callbacks);
        if (user == nullptr || url == nullptr || url[0] == '\0') return;
        IDataSendUser::Request request;
        request.url = url;
        request.body = TextOrEmpty(body);
        request.callbackIndex = callbackIndex;
        request.method = method;
        request.includeHeaders = includeHeaders;
        request.cookie = TextOrEmpty(cookie);
        request.tag = TextOrEmpty(tag);
        request.maxReplyBytes = maxReplyBytes;
        user->QueueRequest(std::move(request));
    } catch (...) {  // nothing leaves an exported function
    }
}
