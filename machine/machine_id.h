// The machine id: eight bytes mixed from the first NetBIOS adapter address
// and the serial number of volume C:, printed as 16 upper-case hex digits.
// It is computed afresh on every call; nothing is stored.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include <json/value.h>

namespace machine {

using AdapterAddress = std::array<unsigned char, 6>;

// Adapter status of the first LAN adapter number through Netbios (enumerate,
// reset, status). True when all three steps succeed; `address` is written
// only then. Safe on several threads at once: one query runs at a time, and
// callers that ask while it runs take its answer.
bool GetNetBiosAdapterAddress(unsigned char address[6]);

// The 16-digit text from an adapter address and a volume serial (bytes summed
// modulo 256); all zeros when both are zero.
std::string FormatMachId(const AdapterAddress& address, DWORD volumeSerial);

// Sets target["MachId"] to the machine id; returns 0.
int ComputeMachId(Json::Value& target);
// Replaces the content of `machId` with the machine id; returns 0.
int ComputeMachId(std::string& machId);

}  // namespace machine
