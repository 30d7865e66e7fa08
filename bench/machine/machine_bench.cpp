// Costs of the machine-information readers in one process: the first full
// hardware inventory (WMI set-up and all six readers), a second one served
// from the caches, and one scan of the installed-programs catalogue with
// 2,000 entries under the four Uninstall roots against single WMI queries.
// Prints figures; run on demand (bench/machine/run.sh).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "machine/hardware_readers.h"
#include "machine/installed_programs.h"
#include "machine/registry_key.h"
#include "machine/wmi_connection.h"
#include "machine/wmi_query.h"
#include "tests/support/test_registry.h"

namespace {

using bench::Median;
using bench::TimeMs;

// Runs the six readers in a fixed order on one connection and collects their output in one JSON
// object. Both timed passes in main go through here, so their figures cover the same work.
void FullInventory(machine::WmiConnection& connection, Json::Value& target) {
    machine::ReadProcessors(connection, target);
    machine::ReadMemory(connection, target);
    machine::ReadDisks(connection, target);
    machine::ReadVideoCards(connection, target);
    machine::ReadMonitors(target, connection);
    machine::ReadSoundDevices(connection, target);
}

// Per root: with the four roots WriteEntries loops over, 4 * 500 = 2,000 entries.
constexpr int kEntriesPerRoot = 500;
// Shared by EntryName and main, which picks out the benchmark's own programs by it; the two must
// keep using the same text.
const wchar_t kEntryPrefix[] = L"UninstBenchEntry";

// Root 2, index 37 gives "UninstBenchEntry2_37". With the root in the name, equal indexes under
// different roots still get different key names.
std::wstring EntryName(int root, int index) {
    return kEntryPrefix + std::to_wstring(root) + L"_" + std::to_wstring(index);
}

// Stops at the first entry that cannot be added. Those added before it stay with `entries`, so the
// caller's scope decides when they go.
bool WriteEntries(testing_support::ScopedRegistryEntries& entries) {
    for (int root = 0; root < 4; ++root) {
        for (int index = 0; index < kEntriesPerRoot; ++index) {
            // Runs on across the roots, from 0 to 1999: root 2, index 37 is 1037. No two entries
            // share a display name, while versions repeat from root to root.
            const int number = root * kEntriesPerRoot + index;
            const testing_support::UninstallRoot& where = testing_support::kUninstallRoots[root];
            if (!entries.Add(where.hive, where.path, EntryName(root, index),
                             {{L"DisplayName", L"Bench Program " + std::to_wstring(number)},
                              {L"DisplayVersion", L"1.0." + std::to_wstring(index)},
                              {L"Publisher", L"Quorvane"}})) {
                return false;
            }
        }
    }
    return true;
}

// Each registry call is one request to the registry's owner (the kernel on
// Windows, wineserver under Wine): the unit of a scan's cost.
double RegistryCallMicroseconds() {
    // Opened once, ahead of the clock, so that the figure holds the reads alone.
    const Win32Reg::RegistryKey software = Win32Reg::LocalMachine().OpenSubKey(L"SOFTWARE");
    constexpr int kCalls = 2000;
    const double ms = TimeMs([&] {
        for (int i = 0; i < kCalls; ++i) software.ReadString(L"UninstBenchNoSuchValue");
    });
    // Milliseconds for all calls to microseconds for one: 50 ms over 2,000 calls is 25 us.
    return 1000.0 * ms / kCalls;
}

}  // namespace

int main() {
    machine::WmiConnection first;
    Json::Value inventory(Json::objectValue);
    // Has to come before any other WMI work in the process: set-up counts towards this figure, and
    // a later pass would find the caches filled.
    const double firstMs = TimeMs([&] {
        machine::ConnectWmi(first, machine::WmiConnectMode::IfNotSetUp);
        FullInventory(first, inventory);
    });

    // Single WMI queries on the open connection, for comparison with the scan.
    const wchar_t* queries[] = {L"Select * FROM Win32_Processor",      L"Select * From Win32_ComputerSystem",
                                L"Select * FROM Win32_PhysicalMemory", L"Select * FROM Win32_DiskDrive",
                                L"Select * FROM Win32_VideoController", L"Select * FROM Win32_DesktopMonitor",
                                L"Select * FROM Win32_SoundDevice"};
    std::printf("single WMI queries on the open connection:\n");
    for (const wchar_t* query : queries) {
        std::vector<double> runs;
        size_t objects = 0;
        for (int i = 0; i < 5; ++i) {
            // Reset for each run, so the printed count is that of the last run and not the sum of
            // five.
            objects = 0;
            runs.push_back(TimeMs([&] {
                machine::ForEachWmiObject(first.services.get(), query, [&](IWbemClassObject&) { ++objects; });
            }));
        }
        std::printf("  %-40ls %9.3f ms median of 5, %zu objects\n", query, Median(runs), objects);
    }
    // Only after the queries above, which use this connection's services.
    machine::DisconnectWmi(first);

    machine::WmiConnection second;
    Json::Value cached(Json::objectValue);
    const double secondMs = TimeMs([&] {
        // Any result but "already set up" drops the connection before the readers run, so this
        // pass leans on what the first one cached.
        if (machine::ConnectWmi(second, machine::WmiConnectMode::IfNotSetUp) != machine::kWmiAlreadySetUp) {
            machine::DisconnectWmi(second);
        }
        FullInventory(second, cached);
    });

    std::printf("hardware inventory, first (set-up + six readers): %9.3f ms\n", firstMs);
    std::printf("hardware inventory, second (from the caches):     %9.3f ms  (%.2f%% of the first)\n", secondMs,
                100.0 * secondMs / firstMs);

    // Measured before the 2,000 entries are written.
    const double callUs = RegistryCallMicroseconds();
    std::vector<double> scans;
    size_t listed = 0;
    size_t own = 0;
    {
        testing_support::ScopedRegistryEntries entries;  // removed again, with the parents it created
        // A failure returns from inside the block, so `entries` is still destroyed on the way out.
        if (!WriteEntries(entries)) {
            std::printf("could not write the benchmark's registry entries\n");
            return 1;
        }
        machine::CInstalledProgramList list;
        for (int i = 0; i < 5; ++i) scans.push_back(TimeMs([&] { list.Scan(); }));
        listed = list.Programs().size();
        for (const machine::InstalledProgram& program : list.Programs()) {
            // A starts-with test: rfind from position 0 can match only at the very start. Programs
            // already on the machine count in `listed` but not in `own`.
            if (program.keyName.rfind(kEntryPrefix, 0) == 0) ++own;
        }
    }
    std::printf("Scan of %zu listed programs (%zu written by the benchmark, %d per root): median %.3f ms of %zu runs\n",
                listed, own, kEntriesPerRoot, Median(scans), scans.size());
    // The 5 is a fixed factor, not measured here: at 20 us a call, 2,000 entries give 5 * 20 *
    // 2000 / 1000 = 200 ms, to hold against the median above.
    std::printf("  one registry call: %.1f us; a scan makes about 5 per entry (%.0f ms for %zu entries)\n", callUs,
                5 * callUs * static_cast<double>(listed) / 1000.0, listed);
    return 0;
}
