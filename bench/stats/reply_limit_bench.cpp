// What a statistics server that answers with 300 MB costs an event thread:
// the time of one uninstall event (started, hardwareFlags 7) posted to a
// first server that streams 300 MB and a second that accepts, against the
// same with a first server whose short reply refuses; rounds alternate, and
// the medians are printed with the process's peak memory after each kind.
// The close of the wizard waits up to 10 s for each event thread, so this
// time is what a close can be held by. Run on demand (bench/stats/run.sh).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench/bench_timing.h"
#include "stats/uninstall_event.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

constexpr int kRounds = 7;
constexpr std::size_t kMegabyte = 1024 * 1024;

double PeakWorkingSetMb() { return testing_support::PeakWorkingSet(::GetCurrentProcess()) / double(kMegabyte); }

}  // namespace

int main() {
    using testing_support::HttpReply;
    testing_support::HttpTestServer first;
    testing_support::HttpTestServer second;
    second.SetReply(HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir(L"reply-bench");
    const std::wstring ini = dir / L"Serverlist.ini";
    const std::wstring keywords =
        L"InputDataKeyWord=DVersion;GameID;GVersion;AppVersion\r\nSubmitDataKeyWord=MachId;Mac;OS\r\n";
    testing_support::WriteUtf16File(ini, L"[SubmitEventInst]\r\nSubmitUrl=" + base::FromUtf8(first.Url("/e")) +
                                             L"\r\nSubmitUrl1=" + base::FromUtf8(second.Url("/e")) + L"\r\n" +
                                             keywords);
    const stats::EventRecord started = stats::MakeEventRecord(stats::kEventStarted, nullptr, 0, nullptr);
    auto submit = [&] { stats::SubmitUninstallEvent(started, ini, "123", "2.0"); };

    const HttpReply refusing = HttpReply::Answer(200, "{\"error\":1}");
    const HttpReply huge = HttpReply::Streamed("{\"error\":0,\"pad\":\"", 300 * kMegabyte, 'p', "\"}");
    first.SetReply(refusing);
    submit();  // the first of the process sets WMI up and fills the hardware caches

    std::vector<double> normalTimes;
    std::vector<double> hugeTimes;
    double normalPeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        first.SetReply(refusing);
        normalTimes.push_back(bench::TimeMs(submit));
        if (round == 0) normalPeak = PeakWorkingSetMb();
        first.SetReply(huge);
        hugeTimes.push_back(bench::TimeMs(submit));
    }
    const std::size_t accepted = second.RequestCount();
    std::printf("One uninstall event, first server refusing, second accepting (median of %d, alternating)\n",
                kRounds);
    std::printf("  first server's reply 11 bytes:   %8.2f ms\n", bench::Median(normalTimes));
    std::printf("  first server's reply 300 MB:     %8.2f ms\n", bench::Median(hugeTimes));
    std::printf("  peak working set: %.1f MB after normal replies, %.1f MB after all rounds\n", normalPeak,
                PeakWorkingSetMb());
    std::printf("  events that reached the second server: %zu of %d\n", accepted, 2 * kRounds + 1);
    return 0;
}
