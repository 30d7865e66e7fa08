// Cost of one SubmitEventInst with hardwareFlags 7 to a loopback server that
// accepts it: the first of the process (it sets WMI up and fills the
// hardware caches) and the following ones, against a bare PostWithTimeouts of
// the same body from the same process; then the steps of a following
// submission one by one, to show where the difference goes.
// Prints figures; run on demand (bench/stats/run.sh).
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "machine/hardware_readers.h"
#include "machine/installed_programs.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"
#include "machine/wmi_connection.h"
#include "net/http_request.h"
#include "bench/bench_timing.h"
#include "stats/data_statistics.h"
#include "stats/event_record.h"
#include "stats/submit_config.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

namespace {

constexpr int kRounds = 30;

using bench::Median;
using bench::NowMs;
using bench::TimeMs;

double MedianOf(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) times.push_back(TimeMs(work));
    return Median(times);
}

// Medians of several kinds of work run in turn, round after round, so that
// the load of the machine weighs on each alike.
std::vector<double> InterleavedMedians(const std::vector<std::function<void()>>& works) {
    std::vector<std::vector<double>> times(works.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < works.size(); ++i) times[i].push_back(TimeMs(works[i]));
    }
    std::vector<double> medians;
    for (const auto& list : times) medians.push_back(Median(list));
    return medians;
}

const char kInfo[] =
    ",\"DVersion\":\"1.8\",\"Machid\":\"0x01234567, 0x89ABCDEF\",\"AppVersion\":\"1.0.0.0\","
    "\"GameID\":\"123\",\"GVersion\":\"2.0\"";

}  // namespace

int main() {
    testing_support::HttpTestServer server;
    server.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}"));
    const std::string url = server.Url("/launchersubmit/eventInfoSubmit");
    testing_support::ScratchDir dir(L"bench");
    const std::wstring ini = dir / L"Serverlist.ini";
    testing_support::WriteUtf16File(
        ini, L"[SubmitEventInst]\r\nSubmitUrl=" + base::FromUtf8(url) +
                 L"\r\nInputDataKeyWord=DVersion;GameID;GVersion;AppVersion\r\n"
                 L"SubmitDataKeyWord=MachId;Mac;OS\r\n");

    auto submit = [&] {
        stats::unique_data_statistics service;
        CreateDataStatistics(kDataStatisticsInterfaceId, service.put());
        service.get()->SetServerListPath(ini.c_str());
        int flags = 7;
        const int result = service.get()->SubmitEventInst("12040000", kInfo, &flags);
        if (result != 1) std::printf("submission not accepted: %d\n", result);
    };

    const double first = TimeMs(submit);
    submit();
    const std::string body = server.Requests().back().body;
    const auto medians = InterleavedMedians({submit, [&] {
                                                 std::string reply;
                                                 net::PostWithTimeouts(url.c_str(), body.c_str(),
                                                                       reply, 3, 3);
                                             }});
    const double following = medians[0];
    const double barePost = medians[1];

    std::printf("SubmitEventInst, hardwareFlags 7, loopback server (median of %d)\n", kRounds);
    std::printf("  first of the process (WMI set-up):  %8.2f ms\n", first);
    std::printf("  following ones:                     %8.2f ms\n", following);
    std::printf("  bare PostWithTimeouts, same body:   %8.2f ms  (body %zu bytes)\n", barePost,
                body.size());
    std::printf("  ratio following / bare post:        %8.2f\n\n", following / barePost);

    // The steps of a following submission, each on its own.
    machine::CInstalledProgramList programs;
    machine::WmiConnection connection;
    std::printf("Steps of a following submission (median of %d)\n", kRounds);
    std::printf("  object create + release:            %8.3f ms\n", MedianOf([] {
                    stats::unique_data_statistics service;
                    CreateDataStatistics(kDataStatisticsInterfaceId, service.put());
                }));
    std::printf("  installed-programs scan:            %8.3f ms  (%zu programs)\n",
                MedianOf([&] { programs.Scan(); }), programs.Programs().size());
    std::printf("  WMI set-up (already done: 17):      %8.3f ms\n", MedianOf([&] {
                    machine::ConnectWmi(connection, machine::WmiConnectMode::IfNotSetUp);
                }));
    std::printf("  Serverlist.ini existence + reads:   %8.3f ms\n", MedianOf([&] {
                    std::wstring path = ini;
                    stats::ResolveServerListPath(path);
                    stats::ReadSubmitSection(path, L"SubmitEventInst");
                }));
    std::printf("  hardware readers (from caches):     %8.3f ms\n", MedianOf([&] {
                    Json::Value record(Json::objectValue);
                    machine::ReadProcessors(connection, record);
                    machine::ReadMemory(connection, record);
                    machine::ReadVideoCards(connection, record);
                }));
    std::printf("  OS code:                            %8.3f ms\n", MedianOf([] {
                    std::string os;
                    machine::GetOsCode(os);
                }));
    stats::MachineFacts facts;
    facts.macList = "00-11-22-33-44-55";
    facts.machId = "0123456789ABCDEF";
    facts.osText = "611640";
    std::printf("  record text + encoding:             %8.3f ms\n", MedianOf([&] {
                    const std::wstring text = stats::BuildRecordText(facts, 0, "01234567", base::FromUtf8(kInfo));
                    stats::BuildEventRecord(L"12040000", text, {"MachId", "Mac", "OS"});
                }));

    // The adapter list and the machine id (NetBIOS) are read afresh for every
    // record; each call loads its system library. Measured as they are and
    // with the libraries held loaded by the process.
    auto adapters = [] {
        std::vector<std::string> macs, ips;
        machine::ListAdapterAddresses(macs, ips);
    };
    auto machId = [] {
        std::string id;
        machine::ComputeMachId(id);
    };
    const auto unheld = InterleavedMedians({adapters, machId});
    std::vector<double> heldTimes;
    {
        const base::unique_hmodule iphlpapi(::LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        const base::unique_hmodule netapi(::LoadLibraryExW(L"netapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        heldTimes = InterleavedMedians({adapters, machId});
    }
    std::printf("  adapter list and machine id         loaded per call   library held\n");
    std::printf("    adapter list (iphlpapi):          %8.3f ms      %8.3f ms\n", unheld[0], heldTimes[0]);
    std::printf("    machine id (netapi32, NetBIOS):   %8.3f ms      %8.3f ms\n", unheld[1], heldTimes[1]);
    return 0;
}
