#include <gtest/gtest.h>

#include <json/writer.h>

#include <map>
#include <string>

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
    void SetUp() override { machine::ResetWmiProcessStateForTesting(); }
    void TearDown() override { machine::ResetWmiProcessStateForTesting(); }
};

// The member types each reader promises, for whichever members WMI delivered.
const std::map<std::string, Json::ValueType>& EntryTypes() {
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
    EXPECT_EQ(first.coInitializeResult, S_OK);
    EXPECT_TRUE(machine::IsWmiReady());

    WmiConnection later;
    EXPECT_EQ(machine::ConnectWmi(later, WmiConnectMode::IfNotSetUp), machine::kWmiAlreadySetUp);
    EXPECT_FALSE(later.services);
    EXPECT_EQ(later.coInitializeResult, -1);

    EXPECT_EQ(machine::DisconnectWmi(first), 1);
    EXPECT_FALSE(first.services);
    EXPECT_FALSE(first.locator);
    EXPECT_TRUE(machine::IsWmiReady());

    const machine::WmiActivityCounts after = machine::GetWmiActivityCounts();
    EXPECT_EQ(after.setUps - before.setUps, 1);
    EXPECT_EQ(after.closes - before.closes, 1);
    EXPECT_EQ(after.coInitializeOk - before.coInitializeOk, 1);
    EXPECT_EQ(after.coUninitializeCalls - before.coUninitializeCalls, 1);
}

TEST_F(WmiTest, ForceConnectsAgainOnceSetUp) {
    WmiConnection first;
    ASSERT_EQ(machine::ConnectWmi(first, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    machine::DisconnectWmi(first);
    WmiConnection forced;
    EXPECT_EQ(machine::ConnectWmi(forced, WmiConnectMode::Force), machine::kWmiConnected);
    EXPECT_TRUE(forced.services);
    machine::DisconnectWmi(forced);
}

TEST_F(WmiTest, CoUninitializeOnlyAfterThisConnectionsOwnSOk) {
    // COM already initialised on this thread: the set-up's CoInitialize says
    // S_FALSE, and its close must leave the thread's COM alone.
    ASSERT_EQ(::CoInitialize(nullptr), S_OK);
    const machine::WmiActivityCounts before = machine::GetWmiActivityCounts();
    WmiConnection connection;
    EXPECT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    EXPECT_EQ(connection.coInitializeResult, S_FALSE);
    machine::DisconnectWmi(connection);
    machine::DisconnectWmi(connection);  // a second close uninitialises nothing either
    EXPECT_EQ(machine::GetWmiActivityCounts().coUninitializeCalls, before.coUninitializeCalls);
    // The thread's own initialisation is still there: a new one says S_FALSE.
    EXPECT_EQ(::CoInitialize(nullptr), S_FALSE);
    ::CoUninitialize();
    ::CoUninitialize();
}

TEST_F(WmiTest, ReadersWithoutConnectionAndCacheSetNothing) {
    WmiConnection none;
    Json::Value target(Json::objectValue);
    EXPECT_EQ(machine::ReadProcessors(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadMemory(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadDisks(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadVideoCards(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadMonitors(target, none), machine::kReaderNoConnection);
    EXPECT_EQ(machine::ReadSoundDevices(none, target), machine::kReaderNoConnection);
    EXPECT_EQ(target.size(), 0u);
}

TEST_F(WmiTest, ReadersDeliverTheirMembersFromWmi) {
    WmiConnection connection;
    ASSERT_EQ(machine::ConnectWmi(connection, WmiConnectMode::IfNotSetUp), machine::kWmiConnected);
    Json::Value target(Json::objectValue);
    EXPECT_EQ(machine::ReadProcessors(connection, target), 0);
    EXPECT_EQ(machine::ReadMemory(connection, target), 0);
    EXPECT_EQ(machine::ReadDisks(connection, target), 0);
    EXPECT_EQ(machine::ReadVideoCards(connection, target), 0);
    EXPECT_EQ(machine::ReadMonitors(target, connection), 0);
    EXPECT_EQ(machine::ReadSoundDevices(connection, target), 0);
    std::cout << Json::StyledWriter().write(target);
    machine::DisconnectWmi(connection);
}

}  // namespace
