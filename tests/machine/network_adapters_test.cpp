/*
 * Checks the address texts and JSON entries made from network adapters. Rows built by hand give
 * the formatting and the choice of Ethernet rows fixed input. The last two tests ask the running
 * system, so they check the shape of the result and not particular names or counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "machine/network_adapters.h"

namespace {

TEST(FormatAdapterAddress, WritesSixLowerCaseHexPairsJoinedByDashes) {
    // The two bytes after the sixth must not show up in the text.
    const unsigned char address[8] = {0x00, 0x1a, 0xBC, 0x0f, 0xff, 0x10, 0x99, 0x99};
    EXPECT_EQ(machine::FormatAdapterAddress(address), "00-1a-bc-0f-ff-10");
}

MIB_IFROW Row(DWORD type, const char* description, DWORD speed) {
    MIB_IFROW row = {};
    row.dwType = type;
    row.dwSpeed = speed;
    // The row starts zeroed and the copy stops one byte short, so the text stays terminated.
    // Descriptions have to fit in bDescr, because dwDescrLen takes their full length.
    std::strncpy(reinterpret_cast<char*>(row.bDescr), description, sizeof row.bDescr - 1);
    row.dwDescrLen = static_cast<DWORD>(std::strlen(description));
    return row;
}

TEST(AppendEthernetAdapters, KeepsEthernetRowsInTableOrder) {
    const MIB_IFROW rows[] = {Row(6, "Wired A", 1000000000), Row(24, "Loopback", 10000000),
                              Row(71, "Wireless", 54000000), Row(6, "Wired B", 100000000)};
    Json::Value entries(Json::arrayValue);
    machine::AppendEthernetAdapters(rows, 4, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["Name"].asString(), "Wired A");
    // The value would fit a signed integer too, so the type is checked apart from the number.
    EXPECT_EQ(entries[0]["Speed"].type(), Json::uintValue);
    EXPECT_EQ(entries[0]["Speed"].asUInt(), 1000000000u);
    EXPECT_EQ(entries[1]["Name"].asString(), "Wired B");
}

TEST(AppendEthernetAdapters, OnlyWirelessGivesAnEmptyArray) {
    const MIB_IFROW rows[] = {Row(71, "Wireless", 54000000)};
    Json::Value entries(Json::arrayValue);
    machine::AppendEthernetAdapters(rows, 1, entries);
    EXPECT_TRUE(entries.isArray());
    EXPECT_EQ(entries.size(), 0u);
}

TEST(UnknownNetworkAdapter, NamesBothMembersUnknown) {
    const Json::Value entry = machine::UnknownNetworkAdapter();
    EXPECT_EQ(entry["Name"].asString(), "Unknown");
    EXPECT_EQ(entry["Speed"].asString(), "Unknown");
}

TEST(CollectNetworkAdapters, SetsAnArrayOfNamedEntriesWithSpeeds) {
    Json::Value target(Json::objectValue);
    EXPECT_EQ(machine::CollectNetworkAdapters(target), 0);
    // The key has to be spelled exactly like this; another spelling would give a null value, which
    // is not an array.
    const Json::Value& adapters = target["Netword_Adapter"];
    ASSERT_TRUE(adapters.isArray());
    for (const Json::Value& entry : adapters) {
        EXPECT_TRUE(entry["Name"].isString());
        EXPECT_TRUE(entry["Speed"].type() == Json::uintValue || entry["Speed"].asString() == "Unknown");
    }
}

TEST(ListAdapterAddresses, GivesEqualListsOfAddressAndIpTexts) {
    std::vector<std::string> addresses;
    std::vector<std::string> ips;
    EXPECT_EQ(machine::ListAdapterAddresses(addresses, ips), 1);
    ASSERT_EQ(addresses.size(), ips.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        // Six pairs of digits and five dashes make 17 characters.
        EXPECT_EQ(addresses[i].size(), 17u) << addresses[i];
        EXPECT_EQ(addresses[i][2], '-');
        EXPECT_FALSE(ips[i].empty());
    }
}

}  // namespace
