// Disks, monitors and sound devices: read afresh on every call.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "machine/display_modes.h"
#include "machine/hardware_names.h"
#include "machine/hardware_readers.h"
#include "machine/wmi_query.h"

namespace machine {

int ReadDisks(WmiConnection& connection, Json::Value& target) {
    if (!connection.services) return kReaderNoConnection;

    Json::Value disks(Json::arrayValue);
    const HRESULT result = CollectWmiEntries(connection.services.get(), L"Select * FROM Win32_DiskDrive", disks,
                                             [](IWbemClassObject& disk, Json::Value& entry) {
                                                 SetTextMember(entry, "Disk_Caption", disk, L"Caption");
                                                 std::uint64_t size = 0;
                                                 if (ReadCount64(disk, L"Size", size)) {
                                                     entry["Disk_Capacity"] = static_cast<Json::Int64>(size);
                                                 }
                                                 return true;
                                             });
    if (FAILED(result)) return result;
    target["Disk"] = disks;

    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (::GetVolumeInformationW(L"C:\\", nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH)) {
        target["Disk_File_System"] = base::ToGbk(fileSystem);
    }
    return kReaderDone;
}

int ReadMonitors(Json::Value& target, WmiConnection& connection) {
    if (!connection.services) return kReaderNoConnection;

    Json::Value monitors(Json::arrayValue);
    std::uint32_t width = 0;  // remembered across monitors for the ratio
    std::uint32_t height = 0;
    bool modesKnown = false;
    LargestDisplayMode largest;
    // A failing monitor query only means no entries; the reader goes on.
    CollectWmiEntries(connection.services.get(), L"Select * FROM Win32_DesktopMonitor", monitors,
                      [&](IWbemClassObject& monitor, Json::Value& entry) {
                          std::wstring deviceId;
                          if (ReadText(monitor, L"PNPDeviceID", deviceId)) {
                              std::replace(deviceId.begin(), deviceId.end(), L'\\', L' ');
                              entry["Manufacturer"] = base::ToGbk(deviceId);
                          }
                          if (ReadUInt32(monitor, L"ScreenHeight", height)) {
                              entry["Current_Resolution_Height"] = Json::UInt(height);
                          }
                          if (ReadUInt32(monitor, L"ScreenWidth", width)) {
                              entry["Current_Resolution_Width"] = Json::UInt(width);
                          }
                          entry["Width_Height"] = WidthHeightText(width, height);
                          if (!modesKnown) {  // the same for every monitor: enumerated once
                              largest = FindLargestDisplayMode();
                              modesKnown = true;
                          }
                          entry["Max_Height"] = Json::UInt(largest.height);
                          entry["Max_Width"] = Json::UInt(largest.width);
                          return true;
                      });

    const HRESULT result = ForEachWmiObject(connection.services.get(), L"Select * FROM Win32_DisplayConfiguration",
                                            [&](IWbemClassObject& configuration) {
                                                std::uint32_t bits = 0;
                                                if (ReadUInt32(configuration, L"BitsPerPel", bits)) {
                                                    target["BitsPerPel"] = Json::UInt(bits);
                                                }
                                            });
    if (FAILED(result)) return result;
    target["Monitor"] = monitors;
    return kReaderDone;
}

int ReadSoundDevices(WmiConnection& connection, Json::Value& target) {
    if (!connection.services) return kReaderNoConnection;

    Json::Value devices(Json::arrayValue);
    const HRESULT result = CollectWmiEntries(connection.services.get(), L"Select * FROM Win32_SoundDevice", devices,
                                             [](IWbemClassObject& device, Json::Value& entry) {
                                                 SetTextMember(entry, "Sound_Card_Name", device, L"Name");
                                                 SetTextMember(entry, "Sound_Card_Manufacturer", device,
                                                               L"Manufacturer");
                                                 return true;
                                             });
    if (FAILED(result)) return result;
    target["Sound_Card"] = devices;
    return kReaderDone;
}

}  // namespace machine
