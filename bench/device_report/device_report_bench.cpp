// Cost of one device report (SubmitEventInst with code "0") with the
// built-in SystemInfoKeys.xml beside the program and 2,000 installed-program
// entries in the registry, posted to a loopback server that accepts it: the
// whole report and its parts one by one. Then a list of 20 queued events
// against the same 20 events submitted one at a time.
// Prints figures; run on demand (bench/device_report/run.sh).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "base/text.h"
#include "bench/bench_timing.h"
#include "machine/hardware_readers.h"
#include "machine/installed_programs.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"
#include "machine/software_detection.h"
#include "machine/system_info_keys.h"
#include "machine/wmi_connection.h"
#include "net/http_request.h"
#include "stats/data_statistics_imp.h"
#include "stats/submit_config.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

namespace {

constexpr int kRounds = 10;
// Spread over the two roots by i % 2, this puts 1,000 entries under each, which stays below the
// 1,024 the scan looks at.
constexpr int kProgramEntries = 2000;
constexpr int kListEvents = 20;
// The scan looks at no more than 1,024 subkeys of a root, so the entries are
// shared between the user's two roots (the user's hive has no 32-bit
// redirection, so they are two keys also for this 32-bit program).
const wchar_t* const kUserRoots[] = {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                     L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"};

// Both texts are runs of JSON members that start with a comma and have no braces, so further
// members can be appended in the same form, as main does with "N".
const char kGameInfo[] = ",\"Game_ID\":\"123\",\"Game_Version\":\"1.0.2\"";
const char kEventInfo[] =
    ",\"DVersion\":\"1.8\",\"Machid\":\"0x01234567, 0x89ABCDEF\",\"AppVersion\":\"1.0.0.0\","
    "\"GameID\":\"123\",\"GVersion\":\"2.0\"";

// Runs the work rounds times in a row and returns the median, so one slow round hardly moves the
// figure. With an even count it is the upper of the two middle values: for 10 rounds the sixth
// smallest, not a mean.
double MedianOf(const std::function<void()>& work, int rounds = kRounds) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(bench::TimeMs(work));
    return bench::Median(times);
}

// Display names of many kinds, a few of them known to the built-in file.
std::wstring ProgramName(int i) {
    static const wchar_t* const kKinds[] = {L"Tool", L"Runtime", L"Driver Package", L"Game", L"Update Helper",
                                            L"Codec Pack", L"SDK", L"Viewer"};
    // With 2,000 entries this holds for i = 0, 250, ... 1750, so each of the eight known names is
    // used exactly once. These numbers are all even, so main writes all eight under the first
    // root.
    if (i % 250 == 0) {
        static const wchar_t* const kKnown[] = {L"Google Chrome", L"Mozilla Firefox 24.0 (x86 zh-CN)", L"iTunes",
                                                L"7-Zip 9.20", L"Skype\u2122 6.11", L"Adobe Reader XI (11.0.05)",
                                                L"Fraps", L"WinRAR 5.00 (32-bit)"};
        return kKnown[(i / 250) % 8];
    }
    wchar_t name[96];
    // The trailing i keeps the names distinct although vendor and kind repeat: 251 gives vendor
    // 251 % 97 = 57 and kind 251 % 8 = 3, so "Bench Vendor 057 Game 251".
    std::swprintf(name, 96, L"Bench Vendor %03d %s %d", i % 97, kKinds[i % 8], i);
    return name;
}

// Writes the server list the service reads, one section per kind of submission. All three get the
// same url, so the device report, the single events and the event list go to the same loopback
// address and differ only in their keyword lists.
bool WriteServerList(const std::wstring& path, const std::string& url) {
    std::wstring text;
    auto section = [&](const wchar_t* name, const wchar_t* input, const wchar_t* submit) {
        text += std::wstring(L"[") + name + L"]\r\nSubmitUrl=" + base::FromUtf8(url) + L"\r\nInputDataKeyWord=" +
                input + L"\r\nSubmitDataKeyWord=" + submit + L"\r\n";
    };
    section(L"SubmitDeviceInfo", L"Game_ID;Game_Version", L"Client_Info;Module");
    section(L"SubmitEventDownload", L"DVersion;GameID;GVersion;AppVersion", L"MachId;Mac;OS");
    section(L"SubmitEventDownloadSeveral", L"DVersion;GameID;GVersion;AppVersion", L"MachId;Mac;OS");
    return testing_support::WriteUtf16File(path, text);
}

}  // namespace

// The order of the stages matters. The reply, the server list and the keys file must be in place
// before the first report, and the registry entries before the scans that are to find them. The
// entries go again only after everything that is measured with them.
int main() {
    testing_support::HttpTestServer server;
    server.SetReply(testing_support::HttpReply::Answer(200, "{\"error\":0}"));
    testing_support::ScratchDir dir(L"devbench");
    const std::wstring ini = dir / L"Serverlist.ini";
    if (!WriteServerList(ini, server.Url("/launchersubmit/deviceInfoSubmit"))) return 1;

    // This copy lies beside the program and not in the scratch directory, so main deletes it
    // itself as its last step.
    const std::wstring keysPath = *stats::ProgramDirectory() + L"SystemInfoKeys.xml";
    std::string keys;
    if (!testing_support::ReadBytes(base::FromUtf8(UNINST_BUILT_IN_SYSTEMINFOKEYS), keys) ||
        !testing_support::WriteBytes(keysPath, keys)) {
        std::printf("cannot put SystemInfoKeys.xml beside the program\n");
        return 1;
    }

    // Counts what the machine lists before the benchmark adds its own entries. The difference
    // shows how many of them the scan really found: 150 before and 2,150 after gives 2,000.
    machine::CInstalledProgramList before;
    before.Scan();
    const size_t alreadyListed = before.Programs().size();
    // Held in an optional so that reset() can end the entries' life in the middle of main, before
    // the last measurements, while the server and the service live on.
    std::optional<testing_support::ScopedRegistryEntries> entries(std::in_place);
    const double writeMs = bench::TimeMs([&] {
        for (int i = 0; i < kProgramEntries; ++i) {
            wchar_t keyName[32];
            std::swprintf(keyName, 32, L"UninstBench%04d", i);
            entries->Add(HKEY_CURRENT_USER, kUserRoots[i % 2], keyName,
                        {{L"DisplayName", ProgramName(i)}, {L"DisplayVersion", L"1." + std::to_wstring(i)}});
        }
    });
    machine::CInstalledProgramList programs;
    programs.Scan();
    std::printf("Registry: %zu program entries listed (%zu written for the benchmark in %.0f ms)\n\n",
                programs.Programs().size(), programs.Programs().size() - alreadyListed, writeMs);

    // The whole report.
    CDataStatisticsImp service;
    service.SetServerListPath(ini.c_str());
    int flags = 0;
    auto report = [&] {
        const int result = service.SubmitEventInst("0", kGameInfo, &flags);
        if (result != 1) std::printf("report not accepted: %d\n", result);
    };
    // Timed once and before the median runs, because only the first report of the process carries
    // the one-time work that later ones find cached.
    const double first = bench::TimeMs(report);
    const double following = MedianOf(report);
    // The last request is the last of the following reports. Its body is kept because a part below
    // posts it again on its own.
    const std::string body = server.Requests().back().body;
    std::printf("Device report, built-in SystemInfoKeys.xml, loopback server (median of %d)\n", kRounds);
    std::printf("  first of the process:                 %8.1f ms\n", first);
    std::printf("  following ones:                       %8.1f ms  (body %zu bytes)\n\n", following, body.size());

    // Its parts, each on its own.
    std::printf("Parts of a following report (median of %d)\n", kRounds);
    double sum = 0;
    // A part counted inside an earlier one is shown but not added up.
    auto part = [&](const char* name, const std::function<void()>& work, bool counted = true) {
        const double ms = MedianOf(work);
        // The sum is meant to be set against the whole report, so a nested part must stay out. If
        // detection takes 40 ms and parsing is 12 ms of that, the sum grows by 40, not 52.
        if (counted) sum += ms;
        std::printf("  %-37s%8.2f ms\n", name, ms);
    };
    part("installed-programs scan", [&] { programs.Scan(); });
    machine::WmiConnection connection;
    // Connecting and closing are timed as a pair, so every round starts without a connection.
    part("WMI connect (forced) + close", [&] {
        machine::ConnectWmi(connection, machine::WmiConnectMode::Force);
        machine::DisconnectWmi(connection);
    });
    part("hardware categories asked for x 7", [&] {
        for (const char* category :
             {"CPU_INFO", "DISK_INFO", "Memory", "Monitor", "Video_Card", "Netword_Adapter", "SOUND_DEVICE"}) {
            machine::IsHardwareCategoryEnabled(keysPath, category);
        }
    });
    // Opened again outside the timing, so the readers' figures hold no connection cost. It has to
    // stay open until the last reader has run.
    machine::ConnectWmi(connection, machine::WmiConnectMode::Force);
    // All readers and all rounds write into this one object; its contents are not used, only the
    // time counts.
    Json::Value hardware(Json::objectValue);
    using Reader = std::pair<const char*, std::function<void()>>;
    const Reader readers[] = {
        {"  processors (cached)", [&] { machine::ReadProcessors(connection, hardware); }},
        {"  disks (WMI + C: volume)", [&] { machine::ReadDisks(connection, hardware); }},
        {"  memory (cached)", [&] { machine::ReadMemory(connection, hardware); }},
        {"  monitors (WMI + display modes)", [&] { machine::ReadMonitors(hardware, connection); }},
        {"  video cards (cached)", [&] { machine::ReadVideoCards(connection, hardware); }},
        {"  network adapters (interface table)", [&] { machine::CollectNetworkAdapters(hardware); }},
        {"  sound devices (WMI)", [&] { machine::ReadSoundDevices(connection, hardware); }},
    };
    std::printf("  hardware readers:\n");
    for (const Reader& reader : readers) part(reader.first, reader.second);
    machine::DisconnectWmi(connection);

    // Lives outside the timed work, so detection and the FindByName part share it and it is
    // carried from round to round.
    machine::ProgramVersions workingSet;
    part("software detection, 11 categories", [&] {
        for (const char* category : machine::kSoftwareCategories) {
            Json::Value found;
            machine::DetectSoftwareCategory(programs, workingSet, keysPath, category, found);
        }
    });
    part("  of which read + parse x 11", [&] {
        // Eleven passes match the eleven categories of the detection part, so the two figures can
        // be compared directly. Each pass starts with a new document.
        for (int i = 0; i < 11; ++i) {
            tinyxml2::XMLDocument document;
            machine::LoadSystemInfoKeys(keysPath, document);
        }
    }, false);
    // Each round loads the document once before searching, so this figure also contains one read
    // and parse.
    part("  of which FindByName (all Regkeys)", [&] {
        tinyxml2::XMLDocument document;
        machine::LoadSystemInfoKeys(keysPath, document);
        for (const char* category : machine::kSoftwareCategories) {
            const tinyxml2::XMLElement* element = machine::FindCategoryElement(document, "pt_software", category);
            for (const tinyxml2::XMLElement* item = element->FirstChildElement(); item != nullptr;
                 item = item->NextSiblingElement()) {
                programs.FindByName(workingSet, base::LowerAsciiLetters(machine::AttributeText(*item, "Regkey")));
            }
        }
    }, false);
    part("machine id (NetBIOS, volume)", [] {
        std::string id;
        machine::ComputeMachId(id);
    });
    part("OS code", [] {
        std::string os;
        machine::GetOsCode(os);
    });
    part("adapter list", [] {
        std::vector<std::string> macs, ips;
        machine::ListAdapterAddresses(macs, ips);
    });
    // The same address as in the server list, so this part repeats the report's transfer with a
    // body that is already built.
    const std::string url = server.Url("/launchersubmit/deviceInfoSubmit");
    part("post of the body", [&] {
        std::string reply;
        net::PostWithTimeouts(url.c_str(), body.c_str(), reply, 3, 3);
    });
    // The sum and the report are medians of separate runs, so their difference is only an estimate
    // of the rest.
    std::printf("  sum of the parts                     %8.1f ms  (report %.1f ms; the rest is JSON, text\n"
                "                                                 conversions, Serverlist.ini reads)\n\n",
                sum, following);

    // A list of 20 queued events against 20 single submissions, with the
    // 2,000 entries (which every single submission scans) and without them.
    const std::wstring info = base::FromUtf8(kEventInfo);
    std::vector<std::wstring> infos;
    // Each event gets its own number, "N":0 to "N":19, so no two of the 20 texts are equal.
    for (int i = 0; i < kListEvents; ++i) infos.push_back(info + L",\"N\":" + std::to_wstring(i));
    int eventFlags = 7;
    double queueMs = 0;
    auto list = [&] {
        // Adds up only the queueing, over all rounds of a comparison; the list's own time, taken
        // in compare, covers the queueing and the submission.
        queueMs += bench::TimeMs([&] {
            for (const std::wstring& text : infos) service.AddEventDownloadSeveral(L"12040000", text.c_str(), &eventFlags);
        });
        const int result = service.SubmitEventDownloadSeveral();
        if (result != 1) std::printf("list not accepted: %d\n", result);
    };
    auto singles = [&] {
        for (const std::wstring& text : infos) service.SubmitEventDownload(L"12040000", text.c_str(), &eventFlags);
    };
    // Runs the list and the singles in turn within each round, so a change in the machine's load
    // tends to touch both. The two totals are medians, but the queueing figure is a mean: queueing
    // times of 2, 2 and 5 ms print as 3.0.
    auto compare = [&](const char* registry, int rounds) {
        std::vector<double> listTimes, singleTimes;
        queueMs = 0;
        for (int round = 0; round < rounds; ++round) {
            listTimes.push_back(bench::TimeMs(list));
            singleTimes.push_back(bench::TimeMs(singles));
        }
        const double listMs = bench::Median(listTimes);
        const double singleMs = bench::Median(singleTimes);
        std::printf("20 events, hardwareFlags 7, loopback server, %s (median of %d)\n", registry, rounds);
        std::printf("  20 queued + one list submission:      %8.1f ms  (queueing %.1f ms of it)\n", listMs,
                    queueMs / rounds);
        std::printf("  20 single SubmitEventDownload:        %8.1f ms\n", singleMs);
        std::printf("  ratio singles / list:                 %8.1f\n\n", singleMs / listMs);
    };
    // Three rounds already mean 60 single submissions, each with its own scan of the entries; ten
    // rounds would mean 200.
    compare("2,000 program entries", 3);

    // Must come before the scan, or the count printed next would still include the benchmark's
    // entries.
    entries.reset();
    programs.Scan();
    std::printf("Without the benchmark's entries (%zu programs listed)\n", programs.Programs().size());
    std::printf("  device report:                        %8.1f ms\n\n", MedianOf(report));
    compare("without them", kRounds);

    ::DeleteFileW(keysPath.c_str());
    return 0;
}
