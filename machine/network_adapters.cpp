#include "machine/network_adapters.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "machine/system_library.h"

namespace machine {

namespace {

using GetAdaptersInfoFunction = ULONG(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
using GetIfTableFunction = DWORD(WINAPI*)(PMIB_IFTABLE, PULONG, BOOL);

// One adapter record as 32-bit Windows lays it out (64-bit lease times); the
// first query offers room for exactly one adapter.
constexpr ULONG kOneAdapterRecordSize = 648;
constexpr DWORD kEthernetInterfaceType = 6;  // IF_TYPE_ETHERNET_CSMACD

std::unique_ptr<unsigned char[]> ZeroedBuffer(ULONG size) {
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]());
}

}  // namespace

std::string FormatAdapterAddress(const unsigned char* address) {
    char text[18] = {};
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return text;
}

int ListAdapterAddresses(std::vector<std::string>& addresses, std::vector<std::string>& ips) {
    SystemLibrary iphlpapi(L"iphlpapi.dll");
    const auto getAdaptersInfo = iphlpapi.Find<GetAdaptersInfoFunction>("GetAdaptersInfo");
    if (getAdaptersInfo == nullptr) return 1;

    ULONG size = kOneAdapterRecordSize;
    auto buffer = ZeroedBuffer(size);
    if (!buffer) return 1;
    auto* info = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get());
    if (getAdaptersInfo(info, &size) == ERROR_BUFFER_OVERFLOW) {
        buffer = ZeroedBuffer(size);
        if (!buffer) return 1;
        info = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get());
        getAdaptersInfo(info, &size);
    }
    if (getAdaptersInfo(info, &size) != ERROR_SUCCESS) return 1;

    for (const IP_ADAPTER_INFO* adapter = info; adapter != nullptr; adapter = adapter->Next) {
        addresses.push_back(FormatAdapterAddress(adapter->Address));
        const char* ip = adapter->IpAddressList.IpAddress.String;
        ips.emplace_back(ip, strnlen(ip, sizeof adapter->IpAddressList.IpAddress.String));
    }
    return 1;
}

void AppendEthernetAdapters(const MIB_IFROW* rows, DWORD rowCount, Json::Value& entries) {
    for (DWORD i = 0; i < rowCount; ++i) {
        const MIB_IFROW& row = rows[i];
        if (row.dwType != kEthernetInterfaceType) continue;
        const char* description = reinterpret_cast<const char*>(row.bDescr);
        Json::Value entry(Json::objectValue);
        entry["Name"] = std::string(description, strnlen(description, sizeof row.bDescr));
        entry["Speed"] = Json::UInt(row.dwSpeed);
        entries.append(entry);
    }
}

Json::Value UnknownNetworkAdapter() {
    Json::Value entry(Json::objectValue);
    entry["Name"] = "Unknown";
    entry["Speed"] = "Unknown";
    return entry;
}

int CollectNetworkAdapters(Json::Value& target) {
    Json::Value entries(Json::arrayValue);
    SystemLibrary iphlpapi(L"iphlpapi.dll");
    const auto getIfTable = iphlpapi.Find<GetIfTableFunction>("GetIfTable");

    ULONG size = 0;
    if (getIfTable == nullptr || getIfTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER) {
        entries.append(UnknownNetworkAdapter());
    } else if (auto buffer = ZeroedBuffer(size); !buffer) {
        entries.append(UnknownNetworkAdapter());
    } else if (auto* table = reinterpret_cast<PMIB_IFTABLE>(buffer.get());
               getIfTable(table, &size, TRUE) != NO_ERROR) {
        entries.append(UnknownNetworkAdapter());
    } else {
        AppendEthernetAdapters(table->table, table->dwNumEntries, entries);
    }
    target["Netword_Adapter"] = entries;
    return 0;
}

}  // namespace machine
