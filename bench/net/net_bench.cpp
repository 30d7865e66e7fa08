// Figures of the HTTP transport, each a mode of this program:
//   net_bench roundtrip <count>  PostWithTimeouts round trips to a loopback
//       server in this process. Prints "PORT <n>" first and waits for a line
//       on stdin, so that another client can be measured against the same
//       server, then prints the figures and waits for a second line to stop.
//   net_bench idle <seconds>     CPU time of the data-send client doing nothing.
//   net_bench queue <count>      that many DataSend requests queued at once.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "net/data_send.h"
#include "net/http_request.h"
#include "tests/support/http_test_server.h"

namespace {

using testing_support::HttpReply;
using testing_support::HttpTestServer;

const char kBody[] = "code=12040000&info=%22MachId%22%3A%22bench%22%2C%22OS%22%3A%2210%22";

void WaitForLine() {
    std::string line;
    std::getline(std::cin, line);
}

// One request and its whole answer over a bare blocking socket: what any
// Windows client pays under Wine before libcurl adds anything.
double BareExchangeMs(unsigned short port) {
    const std::string request = "POST /submit HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "application/x-www-form-urlencoded\r\nContent-Length: " +
                                std::to_string(sizeof(kBody) - 1) + "\r\n\r\n" + kBody;
    return bench::TimeMs([&] {
        const testing_support::unique_socket s(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            ::send(s.get(), request.data(), static_cast<int>(request.size()), 0);
            char buffer[4096];
            while (::recv(s.get(), buffer, sizeof(buffer), 0) > 0) {
            }
        }
    });
}

int RoundTrip(int count) {
    HttpTestServer server;
    server.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
    std::printf("PORT %u\nBODY %s\n", server.Port(), kBody);
    std::fflush(stdout);
    WaitForLine();  // the other client runs now

    std::vector<double> times;
    int failures = 0;
    for (int i = 0; i < count + 5; ++i) {
        std::string reply;
        int result = 0;
        const double ms = bench::TimeMs([&] { result = net::PostWithTimeouts(server.Url("/submit").c_str(), kBody, reply, 3, 3); });
        if (result != 0 || reply != "{\"error\":0}") ++failures;
        if (i >= 5) times.push_back(ms);  // the first few warm the process up
    }
    std::sort(times.begin(), times.end());
    std::printf("PostWithTimeouts: %d round trips, median %.3f ms, p10 %.3f ms, p90 %.3f ms, failures %d\n", count,
                bench::Median(times), times[times.size() / 10], times[times.size() * 9 / 10], failures);
    std::fflush(stdout);
    WaitForLine();

    std::vector<double> bare;
    for (int i = 0; i < count + 5; ++i) {
        const double ms = BareExchangeMs(server.Port());
        if (i >= 5) bare.push_back(ms);
    }
    std::printf("bare Winsock exchange for scale: median %.3f ms\n", bench::Median(bare));
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

double ProcessCpuMs() {
    FILETIME creation, exit, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// CPU time of this process over `seconds` of sleep, as a share of one core.
double IdleShare(int seconds, double& cpuMs, double& wallMs) {
    const double cpuBefore = ProcessCpuMs();
    const double wallBefore = bench::NowMs();
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    cpuMs = ProcessCpuMs() - cpuBefore;
    wallMs = bench::NowMs() - wallBefore;
    return 100.0 * cpuMs / wallMs;
}

int Idle(int seconds) {
    double cpu = 0, wall = 0;
    const double baseline = IdleShare(seconds, cpu, wall);
    std::printf("process without the client, idle %.1f s: CPU %.1f ms = %.3f%% of one core\n", wall / 1000, cpu,
                baseline);
    IDataSendUser::GetInstance();  // starts the sender and the dispatcher
    ::Sleep(500);
    const double share = IdleShare(seconds, cpu, wall);
    std::printf("with the data-send client idle %.1f s: CPU %.1f ms = %.3f%% of one core (target: under 1%%)\n",
                wall / 1000, cpu, share);
    return 0;
}

std::mutex deliveredLock;
std::vector<std::string> delivered;  // bodies in the order the callback saw them

void Collect(void*, void* body, void*) {
    std::lock_guard<std::mutex> lock(deliveredLock);
    delivered.push_back(*static_cast<std::string*>(body));
}

size_t DeliveredCount() {
    std::lock_guard<std::mutex> lock(deliveredLock);
    return delivered.size();
}

int Queue(int count) {
    HttpTestServer server;
    server.SetHandler([](const testing_support::RecordedRequest& r) { return HttpReply::Answer(200, r.query); });
    const DataSendCallback table[] = {&Collect, nullptr};
    const std::string url = server.Url("/queue");
    const double start = bench::NowMs();
    for (int i = 0; i < count; ++i) DataSend(("n=" + std::to_string(i)).c_str(), url.c_str(), table, 0, 0, "", 0, "");
    const double queued = bench::NowMs() - start;
    while (DeliveredCount() < static_cast<size_t>(count) && bench::NowMs() - start < 600000) ::Sleep(5);
    const double all = bench::NowMs() - start;
    ::Sleep(500);  // anything delivered twice would show up now

    std::lock_guard<std::mutex> lock(deliveredLock);
    int outOfPlace = 0;
    for (size_t i = 0; i < delivered.size() && i < static_cast<size_t>(count); ++i)
        if (delivered[i] != "n=" + std::to_string(i)) ++outOfPlace;
    std::printf("%d DataSend requests: queued in %.1f ms, all delivered after %.0f ms (%.2f ms each); "
                "callbacks %zu, out of order %d, server saw %zu requests\n",
                count, queued, all, all / count, delivered.size(), outOfPlace, server.RequestCount());
    return delivered.size() == static_cast<size_t>(count) && outOfPlace == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int amount = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "roundtrip") {
        const testing_support::WinsockSession winsock;
        const int status = RoundTrip(amount > 0 ? amount : 200);
        WaitForLine();
        return status;
    }
    if (mode == "idle") return Idle(amount > 0 ? amount : 10);
    if (mode == "queue") return Queue(amount > 0 ? amount : 1000);
    std::fprintf(stderr, "usage: net_bench roundtrip|idle|queue [count]\n");
    return 2;
}
