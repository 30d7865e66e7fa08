// Winsock 2 before anything that includes windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/support/http_test_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "base/unique_handle.h"

namespace testing_support {
namespace {

// Tested before a further receive, not after it: with 65,536 bytes held and no blank line yet, one
// more receive of up to 16,384 bytes is still made. Bodies are not held to this limit.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr unsigned kPollMs = 20;

// Maps ASCII letters alone, independent of the locale, which is enough to compare header names and
// tokens; other bytes pass through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Strips blanks on both sides of a header value, so " a=1 " becomes "a=1"; a value of nothing but
// blanks becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// An unlisted status still gives a well-formed status line, for instance "HTTP/1.1 418 Status".
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// The path is appended directly after the port, so it has to bring its own leading "/".
std::string LoopbackUrl(unsigned short port, const std::string& pathAndQuery) {
    return "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
}

// Binds a TCP socket to 127.0.0.1:port (0 for any free port); returns the
// port actually bound, 0 on failure.
unsigned short BindLoopback(SOCKET s, unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return 0;
    // With port 0 the system chooses the port during bind, so the number must be read back from
    // the socket.
    int length = sizeof(address);
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace

// Winsock's marker for no socket is INVALID_SOCKET, not 0, so the owner has to compare against
// this value.
std::uintptr_t SocketTraits::invalid() { return INVALID_SOCKET; }
void SocketTraits::close(std::uintptr_t socket) { ::closesocket(socket); }

WinsockSession::WinsockSession() {
    WSADATA data;
    // WSAStartup returns 0 on success. The result is kept because a failed start must not be
    // balanced by WSACleanup.
    started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
    if (started_) ::WSACleanup();
}

// Absent and empty headers both give an empty string here; HasHeader tells them apart. When a name
// is repeated, the first one received wins.
std::string RecordedRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers)
        if (Lower(key) == wanted) return value;
    return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    const std::string wanted = Lower(name);
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return Lower(h.first) == wanted; });
}

HttpReply HttpReply::Answer(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Builds on a plain 200 answer and adds the fill and tail. A head of "[", 1000 fill bytes and a
// tail of "]" are announced as Content-Length 1002.
HttpReply HttpReply::Streamed(std::string head, std::size_t fillBytes, char fillChar, std::string tail) {
    HttpReply reply = Answer(200, std::move(head));
    reply.fillBytes = fillBytes;
    reply.fillChar = fillChar;
    reply.bodyTail = std::move(tail);
    return reply;
}

HttpReply HttpReply::NeverAnswer() {
    HttpReply reply;
    reply.action = Action::NeverAnswer;
    return reply;
}

HttpReply HttpReply::Reset() {
    HttpReply reply;
    reply.action = Action::Reset;
    return reply;
}

// Lives on the heap, owned by connections_, because its thread keeps a reference to it while the
// list grows and is reordered.
struct HttpTestServer::Connection {
    std::thread thread;
    // Set by the connection's thread without the mutex, hence atomic. It is that thread's last
    // step, so a join after seeing it true is short.
    std::atomic<bool> done{false};
    std::uint64_t number = 0;      // in the order accepted, from 1
    unsigned short peerPort = 0;   // the client's port
    bool read = false;             // its request is recorded, or its data ended first (guarded by mutex_)
};

// Any failure returns early with port_ still 0 and no thread started, which is what Listening()
// reports. The thread starts last because AcceptLoop uses listener_ at once.
HttpTestServer::HttpTestServer(unsigned short port) {
    // Until a test sets a reply or handler, requests get a 200 with an empty body.
    handler_ = [](const RecordedRequest&) { return HttpReply::Answer(200, ""); };
    unique_socket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener) return;
    const unsigned short bound = BindLoopback(listener.get(), port);
    if (bound == 0 || ::listen(listener.get(), SOMAXCONN) != 0) return;
    listener_ = std::move(listener);
    port_ = bound;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// Stops in a fixed order: raise the flag, wake the waiters, join the accept thread, then join the
// connection threads. Joining waits for a running handler to return, so a handler that blocks
// forever would hang the destructor.
HttpTestServer::~HttpTestServer() {
    {
        // The flag changes under the mutex so that a thread which has just tested it, but is not
        // yet asleep, cannot miss the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (acceptThread_.joinable()) acceptThread_.join();
    // No new connection can appear now; the list is ours alone.
    for (auto& connection : connections_)
        if (connection->thread.joinable()) connection->thread.join();
}

std::string HttpTestServer::Url(const std::string& pathAndQuery) const { return LoopbackUrl(port_, pathAndQuery); }

void HttpTestServer::SetReply(HttpReply reply) {
    // The lambda holds its own copy of the reply and hands out a fresh copy per request, so
    // connection threads share no mutable reply.
    SetHandler([reply](const RecordedRequest&) { return reply; });
}

// Serve copies the handler before calling it, so a request that has already taken its copy is
// still answered by the previous handler.
void HttpTestServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

// Returns a copy, so the caller can inspect it while connection threads go on recording.
std::vector<RecordedRequest> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t HttpTestServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool HttpTestServer::WaitForRequests(std::size_t count, unsigned timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // changed_ is shared by several events, so the predicate is tested again at each wake-up. If
    // the count is already reached, this returns at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

bool HttpTestServer::WaitUntilEarlierConnectionsAreRead(unsigned timeoutMs) const {
    unique_socket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!probe || port_ == 0) return false;
    // Binding before connecting makes the probe's own port known, which is how its entry is
    // recognised among the accepted connections.
    const unsigned short probePort = BindLoopback(probe.get(), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (probePort == 0 || ::connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // The probe sends nothing and is not read to its end while it stays open: it is still in the list.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // The probe is missing until AcceptLoop has listed it. Skipping entries already read
        // avoids taking an ended connection that used the same port for the probe.
        const auto probed = std::find_if(connections_.begin(), connections_.end(),
                                         [&](const auto& c) { return c->peerPort == probePort && !c->read; });
        if (probed == connections_.end()) return false;
        const std::uint64_t probeNumber = (*probed)->number;
        // A connection reaped from the list had ended, so it was read.
        return std::all_of(connections_.begin(), connections_.end(),
                           [&](const auto& c) { return c->read || c->number >= probeNumber; });
    });
}

void HttpTestServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// Polls so that a stopping server is noticed within kPollMs.
bool HttpTestServer::WaitReady(std::uintptr_t socket, Direction direction) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return false;
        }
        fd_set ready;
        // select overwrites the set with its result, so the set is rebuilt in each round.
        FD_ZERO(&ready);
        FD_SET(static_cast<SOCKET>(socket), &ready);
        timeval wait{0, static_cast<long>(kPollMs * 1000)};
        const int count = direction == Direction::Read ? ::select(0, &ready, nullptr, nullptr, &wait)
                                                       : ::select(0, nullptr, &ready, nullptr, &wait);
        if (count < 0) return false;
        if (count > 0) return true;
    }
}

bool HttpTestServer::WaitReadable(std::uintptr_t socket) { return WaitReady(socket, Direction::Read); }

// Sends in small pieces, each only when the socket can take it, so that a
// peer that stopped reading cannot hold up a stopping server.
bool HttpTestServer::SendAll(std::uintptr_t socket, const char* data, std::size_t size) {
    while (size > 0) {
        if (!WaitReady(socket, Direction::Write)) return false;
        const int piece = static_cast<int>(std::min<std::size_t>(size, 16 * 1024));
        const int sent = ::send(static_cast<SOCKET>(socket), data, piece, 0);
        if (sent <= 0) return false;
        // send may take less than the piece offered, so the position advances by what was really
        // sent.
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool HttpTestServer::SendFill(std::uintptr_t socket, char fillChar, std::size_t size) {
    // One 64 KB piece is reused for the whole fill, so memory use does not grow with its size:
    // 150,000 bytes go out as 65,536, 65,536 and 18,928.
    const std::string piece(64 * 1024, fillChar);
    while (size > 0) {
        const std::size_t now = std::min(size, piece.size());
        if (!SendAll(socket, piece.data(), now)) return false;
        size -= now;
    }
    return true;
}

void HttpTestServer::Pause(unsigned ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A stopping server ends the pause early; the caller's next non-empty send then fails in
    // WaitReady, and the connection winds up.
    changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void HttpTestServer::ReapFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    // partition keeps finished entries intact behind the running ones, so their threads can still
    // be joined. It does not preserve order, so arrival order has to be read from
    // Connection::number.
    auto finished = std::partition(connections_.begin(), connections_.end(),
                                   [](const auto& c) { return !c->done.load(); });
    // Joining while holding the mutex cannot deadlock: done is set after Serve has returned, and
    // the thread takes no lock after that.
    for (auto it = finished; it != connections_.end(); ++it) (*it)->thread.join();
    connections_.erase(finished, connections_.end());
}

// Runs on the accept thread until WaitReadable reports a stop or an error. Each accepted socket
// gets its own thread running Serve, so a slow reply does not delay other clients.
void HttpTestServer::AcceptLoop() {
    while (WaitReadable(listener_.get())) {
        sockaddr_in peer{};
        int peerLength = sizeof(peer);
        const SOCKET accepted = ::accept(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (accepted == INVALID_SOCKET) continue;
        // Answers go out in two writes (head, body): without this, delayed
        // acknowledgement would hold each answer back by tens of milliseconds.
        const BOOL noDelay = TRUE;
        ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        // Reaping at each new connection keeps ended threads from piling up until the server is
        // destroyed.
        ReapFinished();
        auto connection = std::make_unique<Connection>();
        Connection* raw = connection.get();
        connection->peerPort = ntohs(peer.sin_port);
        {
            // The lock is held across numbering, thread start and listing. The new thread needs
            // the same mutex for its first wait, so it cannot mark itself read before its entry is
            // in the list.
            std::lock_guard<std::mutex> lock(mutex_);
            connection->number = ++acceptedCount_;
            connection->thread = std::thread([this, raw, accepted] {
                Serve(accepted, *raw);
                raw->done = true;
            });
            connections_.push_back(std::move(connection));
        }
        // Wakes WaitUntilEarlierConnectionsAreRead, which may be waiting for its probe to appear.
        changed_.notify_all();
    }
}

// Reads one request: headers up to the blank line, then a body of
// Content-Length bytes or in chunks. False when the peer went away first.
bool HttpTestServer::ReadRequest(std::uintptr_t socket, RecordedRequest& request) {
    std::string data;
    char buffer[16384];
    auto receiveMore = [&]() {
        if (!WaitReadable(socket)) return false;
        const int got = ::recv(static_cast<SOCKET>(socket), buffer, sizeof(buffer), 0);
        if (got <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(got));
        return true;
    };

    std::size_t headerEnd;
    // Searches from the start after each receive, so a blank line split between two receives is
    // still found.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeaderBytes || !receiveMore()) return false;
    }
    const std::string head = data.substr(0, headerEnd);
    std::size_t bodyStart = headerEnd + 4;

    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstBlank = requestLine.find(' ');
    const auto secondBlank = requestLine.find(' ', firstBlank + 1);
    // Without any blank, firstBlank + 1 wraps to 0 and the second search fails too, so both cases
    // end here.
    if (firstBlank == std::string::npos || secondBlank == std::string::npos) return false;
    request.method = requestLine.substr(0, firstBlank);
    // For "GET /a?b=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from
    // position 4.
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    const auto question = request.target.find('?');
    request.path = request.target.substr(0, question);
    request.hasQuery = question != std::string::npos;
    if (request.hasQuery) request.query = request.target.substr(question + 1);

    // lineEnd is the line break before the header being read. On the last header next is npos,
    // which takes the rest of head and ends the loop.
    while (lineEnd != std::string::npos) {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos
                                                                                     : next - lineEnd - 2);
        lineEnd = next;
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    request.cookies = request.Header("Cookie");

    // A client sending this header may hold back its body until the interim answer arrives, so it
    // must go out before the body is read.
    if (Lower(request.Header("Expect")) == "100-continue") {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        if (!SendAll(socket, kContinue, sizeof(kContinue) - 1)) return false;
    }

    if (Lower(request.Header("Transfer-Encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            std::size_t sizeEnd;
            while ((sizeEnd = data.find("\r\n", bodyStart)) == std::string::npos)
                if (!receiveMore()) return false;
            // strtoul stops at the first character that is not a hex digit, so a chunk extension
            // after ";" is ignored.
            const std::size_t chunkSize = std::strtoul(data.substr(bodyStart, sizeEnd - bodyStart).c_str(), nullptr, 16);
            const std::size_t chunkStart = sizeEnd + 2;
            if (chunkSize == 0) {  // trailers, if any, end with a blank line
                while (data.find("\r\n", chunkStart) == std::string::npos)
                    if (!receiveMore()) return false;
                return true;
            }
            while (data.size() < chunkStart + chunkSize + 2)
                if (!receiveMore()) return false;
            request.body.append(data, chunkStart, chunkSize);
            // For "5", line break, "hello", line break at offset 0: the size ends at 1, the data
            // starts at 3 and the next chunk at 10.
            bodyStart = chunkStart + chunkSize + 2;
        }
    }

    // A missing Content-Length reads as 0, so a request without a body, such as a plain GET,
    // completes without waiting for more data.
    const std::size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    while (data.size() < bodyStart + length)
        if (!receiveMore()) return false;
    request.body = data.substr(bodyStart, length);
    return true;
}

// For connections that ended without a complete request; without this mark,
// WaitUntilEarlierConnectionsAreRead would time out on them.
void HttpTestServer::MarkRead(Connection& connection) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connection.read = true;
    }
    changed_.notify_all();
}

void HttpTestServer::Serve(std::uintptr_t rawSocket, Connection& connection) {
    // Takes ownership of the accepted socket, so every return below closes it.
    unique_socket socket(static_cast<SOCKET>(rawSocket));
    RecordedRequest request;
    if (!ReadRequest(socket.get(), request)) {
        MarkRead(connection);
        return;
    }

    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the handler runs without the mutex: several can run at once, and a
        // handler may itself call SetReply or Requests.
        handler = handler_;
    }
    // Called before the request is recorded, so once WaitForRequests sees a request its handler
    // has returned, though the answer may not have been sent yet.
    const HttpReply reply = handler(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
        // Set under the same lock as the recording, so whoever sees a complete request's
        // connection as read also finds it in requests_.
        connection.read = true;
    }
    changed_.notify_all();

    if (reply.delayMs > 0) Pause(reply.delayMs);
    switch (reply.action) {
        case HttpReply::Action::NeverAnswer: {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_; });
            return;
        }
        case HttpReply::Action::Reset: {
            // Linger switched on with a time of 0 makes the close abort the connection instead of
            // ending it in order.
            linger abortive{1, 0};
            ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                         sizeof(abortive));
            return;  // closing now sends the reset
        }
        case HttpReply::Action::Answer:
            break;
    }

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
    const std::size_t length = reply.body.size() + reply.fillBytes + reply.bodyTail.size();
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& cookie : reply.setCookies) head += "Set-Cookie: " + cookie + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    if (!SendAll(socket.get(), head.data(), head.size())) return;

    // The default pauseAfterBytes is the largest size, so the whole body goes out here and the
    // pause is skipped. With 4 and a body of 10 bytes, 4 are sent, then the pause, then 6.
    const std::size_t firstPart = std::min(reply.pauseAfterBytes, reply.body.size());
    if (!SendAll(socket.get(), reply.body.data(), firstPart)) return;
    if (firstPart < reply.body.size()) {
        Pause(reply.pauseMs);
        if (!SendAll(socket.get(), reply.body.data() + firstPart, reply.body.size() - firstPart)) return;
    }
    if (!SendFill(socket.get(), reply.fillChar, reply.fillBytes)) return;
    if (!SendAll(socket.get(), reply.bodyTail.data(), reply.bodyTail.size())) return;
    ::shutdown(socket.get(), SD_SEND);
    // Let the client read everything before the socket closes.
    char drain[512];
    // Ends when the client closes, on an error or when the server stops. A client that keeps its
    // side open therefore keeps this thread until then.
    while (WaitReadable(socket.get()) && ::recv(socket.get(), drain, sizeof(drain), 0) > 0) {
    }
}

RefusedPort::RefusedPort() {
    unique_socket bound(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!bound) return;
    port_ = BindLoopback(bound.get(), 0);
    // The socket is kept as a member because closing it would give the port back to the system.
    // After a failure port_ stays 0.
    if (port_ != 0) socket_ = std::move(bound);
}

RefusedPort::~RefusedPort() = default;

std::string RefusedPort::Url(const std::string& pathAndQuery) const { return LoopbackUrl(port_, pathAndQuery); }

}  // namespace testing_support
