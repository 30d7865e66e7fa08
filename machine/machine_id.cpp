#include "machine/machine_id.h"

#include <cstdio>
#include <cstring>

namespace machine {

std::string FormatMachId(const AdapterAddress& address, DWORD volumeSerial) {
    const unsigned char s0 = static_cast<unsigned char>(volumeSerial);
    const unsigned char s1 = static_cast<unsigned char>(volumeSerial >> 8);
    const unsigned char s2 = static_cast<unsigned char>(volumeSerial >> 16);
    const unsigned char s3 = static_cast<unsigned char>(volumeSerial >> 24);
    const unsigned char bytes[8] = {
        static_cast<unsigned char>(address[0] + s2), address[1],
        static_cast<unsigned char>(address[2] + s3), static_cast<unsigned char>(address[3] + s0),
        address[4],
        static_cast<unsigned char>(address[5] + s2), s0, s1,
    };
    char text[17] = {};
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return text;
}

namespace {

DWORD VolumeSerialOfC() {
    DWORD serial = 0;  // stays 0 when the volume cannot be queried
    ::GetVolumeInformationA("c:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    return serial;
}

std::string CurrentMachId() {
    const DWORD serial = VolumeSerialOfC();
    unsigned char address[8] = {};  // a failed NetBIOS query leaves zeros
    GetNetBiosAdapterAddress(address);
    AdapterAddress first;
    std::memcpy(first.data(), address, first.size());
    return FormatMachId(first, serial);
}

}  // namespace

int ComputeMachId(Json::Value& target) {
    target["MachId"] = CurrentMachId();
    return 0;
}

int ComputeMachId(std::string& machId) {
    machId = CurrentMachId();
    return 0;
}

}  // namespace machine
