// Adapter hardware addresses and IP addresses (for the statistics records'
// "Mac" and "IP" lists) and the wired network interfaces with their speeds.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

#include <json/value.h>

namespace machine {

// "%02x-%02x-%02x-%02x-%02x-%02x" of the first six address bytes.
std::string FormatAdapterAddress(const unsigned char* address);

// Fills both (empty) lists in the order Windows lists the adapters: address
// texts and each adapter's first IP address text. Both stay empty when the
// adapter query fails. Returns 1.
int ListAdapterAddresses(std::vector<std::string>& addresses, std::vector<std::string>& ips);

// One {"Name","Speed"} entry per Ethernet row (interface type 6), in table
// order; rows of other types are left out.
void AppendEthernetAdapters(const MIB_IFROW* rows, DWORD rowCount, Json::Value& entries);
// The entry used when the interface table cannot be read.
Json::Value UnknownNetworkAdapter();

// Sets target["Netword_Adapter"] to the array of wired interfaces, or to one
// "Unknown" entry when the interface table cannot be read. Returns 0.
int CollectNetworkAdapters(Json::Value& target);

}  // namespace machine
