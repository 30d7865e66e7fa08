// A real HTTP/1.1 server on 127.0.0.1 for tests, running inside the test
// program: an accept thread plus one thread per connection. It records every
// request it reads completely and answers each as the test says. Every answer
// closes its connection (no keep-alive).
//
//   testing_support::HttpTestServer server;             // ephemeral port
//   server.SetReply(HttpReply::Answer(404, "gone"));     // same reply for all
//   ... PostWithTimeouts(server.Url("/submit").c_str(), "a=1", reply, 3, 3);
//   auto requests = server.Requests();                  // method, path, query,
//   requests[0].body == "a=1";                          // headers, body, cookies
//
// For changing behaviour give a handler instead; it runs on the connection's
// thread, possibly on several at once, so it must be thread-safe:
//   std::atomic<int> n{0};
//   server.SetHandler([&](const RecordedRequest&) {
//       return n++ == 0 ? HttpReply::Reset() : HttpReply::Answer(200, "ok"); });
//
// RefusedPort gives a loopback port on which connections are refused.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/unique_handle.h"

namespace testing_support {

// A socket, held as the number Winsock gives it so that this header needs no
// Winsock header; closed with closesocket.
struct SocketTraits {
    static std::uintptr_t invalid();
    static void close(std::uintptr_t socket);
};
using unique_socket = base::UniqueHandle<std::uintptr_t, SocketTraits>;

// Winsock started for the owner's lifetime (each successful start is balanced
// by one clean-up).
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

private:
    bool started_ = false;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;   // "GET", "POST" ...
    std::string target;   // as sent: path plus "?" and query
    std::string path;     // target up to the first "?"
    std::string query;    // after the first "?", without it; empty when none
    bool hasQuery = false;  // true when the target carried a "?" (even an empty query)
    HttpHeaders headers;  // in the order received, names as sent
    std::string body;     // de-chunked when sent chunked
    std::string cookies;  // the Cookie header's value, empty when none

    // Value of the first header of that name (case-insensitive), empty if none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

struct HttpReply {
    enum class Action {
        Answer,       // status line, headers, body
        NeverAnswer,  // keep the connection open and send nothing until the server stops
        Reset,        // close the connection with a TCP reset after reading the request
    };
    Action action = Action::Answer;
    int status = 200;
    std::string body;
    std::vector<std::string> setCookies;  // each the value of one Set-Cookie header
    HttpHeaders headers;                  // further response headers
    unsigned delayMs = 0;                 // wait this long before answering
    // Send only the first pauseAfterBytes of the body, wait pauseMs, then the
    // rest (a slow body, for transfers aborted midway).
    std::size_t pauseAfterBytes = static_cast<std::size_t>(-1);
    unsigned pauseMs = 0;
    // A long body that is never held in memory: after `body` come fillBytes
    // copies of fillChar, generated piece by piece as they are sent, and then
    // bodyTail. Content-Length counts all three.
    std::size_t fillBytes = 0;
    char fillChar = ' ';
    std::string bodyTail;

    static HttpReply Answer(int status, std::string body);
    // A 200 answer of head, fillBytes copies of fillChar (never held), tail.
    static HttpReply Streamed(std::string head, std::size_t fillBytes, char fillChar, std::string tail);
    static HttpReply NeverAnswer();
    static HttpReply Reset();
};

class HttpTestServer {
public:
    using Handler = std::function<HttpReply(const RecordedRequest&)>;

    // Listens on 127.0.0.1 at `port`, or at a free port the system picks when 0.
    explicit HttpTestServer(unsigned short port = 0);
    ~HttpTestServer();  // stops: open connections are closed, threads joined
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool Listening() const { return port_ != 0; }
    unsigned short Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery.
    std::string Url(const std::string& pathAndQuery = "/") const;

    void SetReply(HttpReply reply);  // every following request gets this reply
    void SetHandler(Handler handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits until at least `count` requests were recorded; false after timeoutMs.
    bool WaitForRequests(std::size_t count, unsigned timeoutMs) const;
    // Waits until every connection made to the server before the call has been read up to the end of its
    // request (the request recorded) or of its data: what a client that has ended sent is then all in
    // Requests(). It connects once itself; connections are accepted in the order they were made, so once
    // that one is accepted, every earlier one is. False after timeoutMs.
    bool WaitUntilEarlierConnectionsAreRead(unsigned timeoutMs) const;
    void ClearRequests();

private:
    struct Connection;
    void AcceptLoop();
    void Serve(std::uintptr_t socket, Connection& connection);
    void MarkRead(Connection& connection);
    bool ReadRequest(std::uintptr_t socket, RecordedRequest& request);
    enum class Direction { Read, Write };
    bool WaitReady(std::uintptr_t socket, Direction direction);
    bool WaitReadable(std::uintptr_t socket);
    bool SendAll(std::uintptr_t socket, const char* data, std::size_t size);
    bool SendFill(std::uintptr_t socket, char fillChar, std::size_t size);
    void Pause(unsigned ms);
    void ReapFinished();

    WinsockSession winsock_;  // first in, last out: it outlives every socket
    unique_socket listener_;
    unsigned short port_ = 0;

    mutable std::mutex mutex_;  // guards everything below
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::uint64_t acceptedCount_ = 0;

    std::thread acceptThread_;  // accepts connections until the server stops
};

// A loopback port that refuses connections: a socket is bound to it (so no
// one else takes it) but never listens.
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    unsigned short Port() const { return port_; }
    std::string Url(const std::string& pathAndQuery = "/") const;

private:
    WinsockSession winsock_;  // first in, last out: it outlives the socket
    unique_socket socket_;
    unsigned short port_ = 0;
};

}  // namespace testing_support
