/*
 * Runs the WMI connection code and the hardware readers against the WMI service of the machine the
 * tests run on. A test connects, passes the connection to readers that fill a JSON object, and
 * disconnects. As hardware differs, the checks look at member names, JSON types and agreement with
 * a second source rather than at fixed values. The set-up flag and the reader caches belong to the
 * process, not to a connection, so the fixture resets them around each test. Activity counts are
 * compared as differences between two readings.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "machine/hardware_names.h"
#include "machine/hardware_readers.h"
#include "machine/wmi_connection.h"
#include "machine/wmi_process_state.h"
#include "machine/wmi_query.h"

namespace {

using machine::WmiConnectMode;
using machine::WmiConnection;

// Every test starts in a process that has never set WMI up.
class WmiTest : public ::testing::Test {
protected:
    // Has to clear the reader caches as well as the set-up flag: the test of readers without a
    // connection expects them to find nothing cached.
    void SetUp() override { machine::ResetWmiProcessStateForTesting(); }
    void TearDown() override { machine::ResetWmiProcessStateForTesting(); }
};

// The member types each reader promises, for whichever members WMI delivered.
const std::map<std::string, Json::ValueType>& EntryTypes() {
    // Built on the first call and then shared. The callers compare find() from one call with end()
    // from another, which is valid only because both come from the same map.
    static const std::map<std::string, Json::ValueType> types = {
        {"CPU_Name", Json::stringValue},
        {"CPU_Manufacturer", Json::stringValue},
        {"CPU_Type", Json::stringValue},
        {"CPU_Architecture", Json::stringValue},
        {"Memory_Type", Json::stringValue},
        {"Memory_Capacity", Json::uintValue},
        {"Memory_Frequency", Json::uintValue},
        {"Disk_Caption", Json::stringValue},
        {"Disk_Capacity", Json::intValue},
        {"Video_Card_Name", Json::stringValue},
        {"Video_Card_Memory_Capacity", Json::uintValue},
        {"Video_Card_Driver_Version", Json::stringValue},
        {"Manufacturer", Json::stringValue},
        {"Current_Resolution_Height", Json::uintValue},
        {"Current_Resolution_Width", Json::uintValue},
        {"Width_Height", Json::stringValue},
        {"Max_Height", Json::uintValue},
        {"Max_Width", Json::uintValue},
        {"Sound_Card_Name", Json::stringValue},
        {"Sound_Card_Manufacturer", Json::stringValue},
    };
    return types;
}

// Checks the members that are present and does not notice missing ones; ExpectMembers does that.
// Types must be equal, not merely convertible: Memory_Capacity is unsigned while Disk_Capacity is
// signed.
void ExpectEntryTypes(const Json::Value& entries) {
    ASSERT_TRUE(entries.isArray());
    for (const Json::Value& entry : entries) {
        ASSERT_TRUE(entry.isObject());
        for (const std::string& member : entry.getMemberNames()) {
            const auto expected = EntryTypes().find(member);
            ASSERT_NE(expected, EntryTypes().end()) << "unexpected member " << member;
            EXPECT_EQ(entry[member].type(), expected->second) << member;
        }
    }
}

// An empty array passes, so callers that need at least one entry check the size first.
void ExpectMembers(const Json::Value& entries, std::initializer_list<const char*> members) {
    ASSERT_TRUE(entries.isArray());
    for (const Json::Value& entry : entries) {
        for (const char* member : members) EXPECT_TRUE(entry.isMember(member)) << member;
    }
}

TEST_F(WmiTest, FirstSetUpConnectsAndALaterOneDoesNothing) {
    const machine::WmiActivityCounts before = machine::GetWmiActivityCounts();
    WmiConnection first;
    EXPECT_FALSE(machine::IsWmiReady());
    ASSERT_EQ(machine::ConnectWmi(first, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    EXPECT_TRUE(first.services);
    EXPECT_TRUE(first.locator);
    ASSERT_TRUE(first.com.has_value());
    EXPECT_EQ(first.com->result(), S_OK);
    EXPECT_TRUE(machine::IsWmiReady());

    WmiConnection later;
    // The process is already set up, so the call returns before it initialises COM. The later
    // connection therefore owns nothing that would have to be undone.
    EXPECT_EQ(machine::ConnectWmi(later, WmiConnectMode::IfNotSetUp), machine::kWmiAlreadySetUp);
    EXPECT_FALSE(later.services);
    EXPECT_FALSE(later.com.has_value());

    EXPECT_EQ(machine::DisconnectWmi(first), 1);
    EXPECT_FALSE(first.services);
    EXPECT_FALSE(first.locator);
    // Closing the connection does not clear the flag: it records that the process was set up once,
    // not that a connection is open now.
    EXPECT_TRUE(machine::IsWmiReady());

    const machine::WmiActivityCounts after = machine::GetWmiActivityCounts();
    // The skipped second call adds nothing to the counts: two calls to connect, but one set-up,
    // one close and one balanced pair of COM calls.
    EXPECT_EQ(after.setUps - before.setUps, 1);
    EXPECT_EQ(after.closes - before.closes, 1);
    EXPECT_EQ(after.coInitializeSucceeded - before.coInitializeSucceeded, 1);
    EXPECT_EQ(after.coUninitializeCalls - before.coUninitializeCalls, 1);
}

// Force ignores the flag that the first connection left set; IfNotSetUp would answer
// kWmiAlreadySetUp here and connect nothing.
TEST_F(WmiTest, ForceConnectsAgainOnceSetUp) {
    WmiConnection first;
    ASSERT_EQ(machine::ConnectWmi(first, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    machine::DisconnectWmi(first);
    WmiConnection forced;
    EXPECT_EQ(machine::ConnectWmi(forced, WmiConnectMode::Force), machine::kWmiConnected);
    EXPECT_TRUE(forced.services);
    machine::DisconnectWmi(forced);
}

// COM counts initialisations per thread. The count goes to 1 here and to 2 on connecting, then
// back to 1 at the first close and stays there at the second. The check raises it to 2, and the
// two calls after it bring it to 0, which the final S_OK confirms.
TEST_F(WmiTest, AConnectionUndoesExactlyItsOwnComInitialisation) {
    // COM already initialised on this thread: the set-up's CoInitialize says
    // S_FALSE, which is still one more initialisation to undo; the close
    // undoes that one and leaves the thread's own.
    ASSERT_EQ(::CoInitialize(nullptr), S_OK);
    const machine::WmiActivityCounts before = machine::GetWmiActivityCounts();
    WmiConnection connection;
    EXPECT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    ASSERT_TRUE(connection.com.has_value());
    EXPECT_EQ(connection.com->result(), S_FALSE);
    machine::DisconnectWmi(connection);
    machine::DisconnectWmi(connection);  // a second close uninitialises nothing more
    EXPECT_EQ(machine::GetWmiActivityCounts().coUninitializeCalls, before.coUninitializeCalls + 1);
    // The thread's own initialisation is still there: a new one says S_FALSE.
    EXPECT_EQ(::CoInitialize(nullptr), S_FALSE);
    ::CoUninitialize();  // the check's
    ::CoUninitialize();  // the test's own
    // Nothing is left over: a fresh initialisation is the thread's first again.
    EXPECT_EQ(::CoInitialize(nullptr), S_OK);
    ::CoUninitialize();
}

TEST_F(WmiTest, ReadersWithoutConnectionAndCacheSetNothing) {
    WmiConnection none;
    Json::Value target(Json::objectValue);
    EXPECT_EQ(machine::ReadProcessors(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadMemory(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadDisks(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadVideoCards(none, target), machine::kReaderNoConnection);
    // This reader takes the target first and the connection second, the other way round from the
    // rest.
    EXPECT_EQ(machine::ReadMonitors(target, none), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadSoundDevices(none, target), machine::kReaderNoConnection);
    // Indexing a non-const JSON object adds a null member, so a reader must find out that it has
    // no connection before it touches the target.
    EXPECT_EQ(target.size(), 0u);
}

// Counts the modules that the memory reader reports (types 2 to 19 are left out).
size_t ReportedMemoryModules(WmiConnection& connection) {
    size_t reported = 0;
    machine::ForEachWmiObject(connection.services.get(), L"Select * FROM Win32_PhysicalMemory",
                              [&](IWbemClassObject& module) {
                                  // Declared inside the callback so that one module's type cannot
                                  // carry over to the next.
                                  long type = 0;
                                  machine::ReadInt32(module, L"MemoryType", type);
                                  if (!machine::IsMemoryTypeLeftOut(type)) ++reported;
                              });
    return reported;
}

std::string ProcessorNameFromRegistry() {
    wchar_t name[512] = {};
    // In bytes, not characters: 512 wide characters make 1024.
    DWORD size = sizeof name;
    ::RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                   L"ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size);
    return base::ToGbk(name);
}

// Calls the readers in turn on one connection and one target, each adding its own members. Names
// are compared with the registry, the file system with the volume API, and the number of memory
// modules with a separate query.
TEST_F(WmiTest, ReadersDeliverTheirMembersFromWmi) {
    WmiConnection connection;
    ASSERT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    Json::Value target(Json::objectValue);

    EXPECT_EQ(machine::ReadProcessors(connection, target), 0);
    // Needed before the checks below: entry 0 is read, and an empty array would satisfy both
    // helpers.
    ASSERT_GE(target["CPU"].size(), 1u);
    ExpectEntryTypes(target["CPU"]);
    ExpectMembers(target["CPU"], {"CPU_Name", "CPU_Manufacturer", "CPU_Type", "CPU_Architecture"});
    EXPECT_EQ(target["CPU"][0]["CPU_Name"].asString(), ProcessorNameFromRegistry());

    EXPECT_EQ(machine::ReadMemory(connection, target), 0);
    EXPECT_EQ(target["Memory_Total_Capacity"].type(), Json::intValue);
    EXPECT_GT(target["Memory_Total_Capacity"].asInt64(), 0);
    ExpectEntryTypes(target["Memory"]);
    // No minimum is asked for here, since modules can be left out by type; the number must agree
    // with the same filter applied to a query of its own.
    EXPECT_EQ(target["Memory"].size(), ReportedMemoryModules(connection));
    ExpectMembers(target["Memory"], {"Memory_Type", "Memory_Capacity"});

    EXPECT_EQ(machine::ReadDisks(connection, target), 0);
    ASSERT_GE(target["Disk"].size(), 1u);
    ExpectEntryTypes(target["Disk"]);
    ExpectMembers(target["Disk"], {"Disk_Capacity"});
    wchar_t fileSystem[MAX_PATH + 1] = {};
    ASSERT_TRUE(::GetVolumeInformationW(L"C:\\", nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH));
    EXPECT_EQ(target["Disk_File_System"].asString(), base::ToGbk(fileSystem));

    EXPECT_EQ(machine::ReadVideoCards(connection, target), 0);
    ASSERT_GE(target["Video_Card"].size(), 1u);
    ExpectEntryTypes(target["Video_Card"]);
    ExpectMembers(target["Video_Card"],
                  {"Video_Card_Name", "Video_Card_Memory_Capacity", "Video_Card_Driver_Version"});

    EXPECT_EQ(machine::ReadMonitors(target, connection), 0);
    ASSERT_TRUE(target["Monitor"].isArray());
    ExpectEntryTypes(target["Monitor"]);
    ExpectMembers(target["Monitor"], {"Width_Height", "Max_Height", "Max_Width"});
    for (const Json::Value& monitor : target["Monitor"]) {
        EXPECT_GT(monitor["Max_Height"].asUInt(), 0u);
        EXPECT_GT(monitor["Max_Width"].asUInt(), 0u);
    }
    // Optional: its absence is accepted, but if it is there it must be unsigned.
    if (target.isMember("BitsPerPel")) {
        EXPECT_EQ(target["BitsPerPel"].type(), Json::uintValue);
    }

    EXPECT_EQ(machine::ReadSoundDevices(connection, target), 0);
    // A machine without a sound device passes, but the member must still be an array.
    ExpectEntryTypes(target["Sound_Card"]);
    ExpectMembers(target["Sound_Card"], {"Sound_Card_Name", "Sound_Card_Manufacturer"});

    machine::DisconnectWmi(connection);
}

TEST_F(WmiTest, AnUnreadablePropertyKeepsTheValueOfTheInstanceBefore) {
    WmiConnection connection;
    ASSERT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    // Only the first service's name is readable here; every later instance
    // asks for a property its class lacks. The third instance is left out.
    std::vector<std::string> names;
    int instance = 0;
    Json::Value entries(Json::arrayValue);
    const HRESULT result = machine::CollectWmiEntries(
        connection.services.get(), L"Select * FROM Win32_Service", entries,
        [&](IWbemClassObject& service, Json::Value& entry) {
            // Counts from 1 in the order of the query. Instance 1 reads its real name into
            // "Value", instance 2 also sets "Second", and instance 3 returns false and is left
            // out.
            ++instance;
            std::wstring name;
            machine::ReadText(service, L"Name", name);
            names.push_back(base::ToGbk(name));
            machine::SetTextMember(entry, "Value", service, instance == 1 ? L"Name" : L"NoSuchProperty");
            if (instance == 2) entry["Second"] = true;
            return instance != 3;
        });
    // Closed before the assertions, because a failing ASSERT returns at once and would skip the
    // close.
    machine::DisconnectWmi(connection);
    ASSERT_EQ(result, S_OK);
    // Entry 2 below is the fourth instance, so at least four services are needed.
    ASSERT_GE(names.size(), 4u);
    // If the first two names were equal, a kept value could not be told from one read anew.
    ASSERT_NE(names[0], names[1]);
    // The name is recorded before the callback returns, so the list includes the third service and
    // is one longer than the entries.
    ASSERT_EQ(entries.size(), names.size() - 1);
    for (const Json::Value& entry : entries) EXPECT_EQ(entry["Value"].asString(), names[0]);
    // The entry object is carried from one instance to the next, so "Second" is missing from the
    // first result and present from the second on.
    EXPECT_FALSE(entries[0].isMember("Second"));
    EXPECT_TRUE(entries[1]["Second"].asBool());
    EXPECT_TRUE(entries[2]["Second"].asBool());  // the fourth instance: the third added nothing
}

TEST_F(WmiTest, CachedReadersAnswerWithoutConnectionUncachedOnesDoNot) {
    WmiConnection connection;
    ASSERT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    // This first round fills the caches of the three readers that keep one: processors, memory and
    // video cards.
    Json::Value first(Json::objectValue);
    ASSERT_EQ(machine::ReadProcessors(connection, first), 0);
    ASSERT_EQ(machine::ReadMemory(connection, first), 0);
    ASSERT_EQ(machine::ReadVideoCards(connection, first), 0);
    machine::DisconnectWmi(connection);

    WmiConnection later;  // the process is set up: a later set-up connects nothing
    // Leaves the connection empty, so a reader that succeeds below can have its data only from the
    // cache.
    ASSERT_EQ(machine::ConnectWmi(later, WmiConnectMode::IfNotSetUp), machine::kWmiAlreadySetUp);
    Json::Value second(Json::objectValue);
    EXPECT_EQ(machine::ReadProcessors(later, second), 0);
    EXPECT_EQ(second["CPU"], first["CPU"]);
    EXPECT_EQ(machine::ReadMemory(later, second), 0);
    EXPECT_EQ(second["Memory"], first["Memory"]);
    EXPECT_EQ(second["Memory_Total_Capacity"], first["Memory_Total_Capacity"]);
    EXPECT_EQ(machine::ReadVideoCards(later, second), 0);
    EXPECT_EQ(second["Video_Card"], first["Video_Card"]);

    EXPECT_EQ(machine::ReadDisks(later, second), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadMonitors(second, later), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadSoundDevices(later, second), machine::kReaderNoConnection);
    // The failed readers must not leave a null or empty member behind either.
    EXPECT_FALSE(second.isMember("Disk"));
    EXPECT_FALSE(second.isMember("Monitor"));
    EXPECT_FALSE(second.isMember("Sound_Card"));
}

TEST_F(WmiTest, TwoFirstReadsOnTwoThreadsFillTheCacheOnce) {
    // Each thread writes to its own element, and the test reads them after both joins, so no lock
    // is needed. The -1 would remain if a thread had not stored a result.
    struct Work {
        Json::Value cpu;
        int result = -1;
    } works[2];
    auto run = [](Work& work) {
        WmiConnection connection;
        // Whichever thread comes second may find the process already set up. IfNotSetUp would then
        // give it no connection and it could not query for itself; Force connects both.
        machine::ConnectWmi(connection, WmiConnectMode::Force);
        Json::Value target(Json::objectValue);
        work.result = machine::ReadProcessors(connection, target);
        work.cpu = target["CPU"];
        machine::DisconnectWmi(connection);
    };
    // Under load, Wine can deadlock for good when two threads of a process
    // make its first window-system calls at once (here both threads' COM
    // apartments register their window class while the desktop is first set
    // up). The test is about this program's cache: Wine's desktop and an
    // apartment's window class are set up on this thread first.
    ::GetDesktopWindow();
    if (SUCCEEDED(::CoInitialize(nullptr))) ::CoUninitialize();
    // std::thread copies its arguments, so std::ref is needed for the results to reach the array.
    std::thread one(run, std::ref(works[0]));
    std::thread two(run, std::ref(works[1]));
    one.join();
    two.join();
    EXPECT_EQ(works[0].result, 0);
    EXPECT_EQ(works[1].result, 0);
    EXPECT_EQ(works[0].cpu, works[1].cpu);
    // Without a connection the answer must come from the cache, and it must equal what both
    // threads were given.
    WmiConnection none;
    Json::Value cached(Json::objectValue);
    EXPECT_EQ(machine::ReadProcessors(none, cached), 0);
    EXPECT_EQ(cached["CPU"], works[0].cpu);
}

}  // namespace
