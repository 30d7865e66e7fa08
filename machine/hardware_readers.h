// The hardware readers: one WQL query per device class on the connection's
// services, each setting its keys on the caller's JSON object. Processor,
// memory and video-card arrays are read once per process and then served
// from the caches, also with no connection.
//
// Each returns 0 when it set its keys, 1 when there is no connection and
// nothing cached, or the failing HRESULT of a query (keys set before the
// failure stay set).
#pragma once

#include <json/value.h>

#include "machine/wmi_connection.h"

namespace machine {

constexpr int kReaderDone = 0;
constexpr int kReaderNoConnection = 1;

// "CPU": [{"CPU_Name","CPU_Manufacturer","CPU_Type","CPU_Architecture"}].
int ReadProcessors(WmiConnection& connection, Json::Value& target);
// "Memory": [{"Memory_Type","Memory_Capacity","Memory_Frequency"}] and
// "Memory_Total_Capacity". Modules of types 2 to 19 are left out.
int ReadMemory(WmiConnection& connection, Json::Value& target);
// "Disk": [{"Disk_Caption","Disk_Capacity"}] and, when C: answers, "Disk_File_System".
int ReadDisks(WmiConnection& connection, Json::Value& target);
// "Video_Card": [{"Video_Card_Name","Video_Card_Memory_Capacity","Video_Card_Driver_Version"}].
int ReadVideoCards(WmiConnection& connection, Json::Value& target);
// "Monitor": [{"Manufacturer","Current_Resolution_Height","Current_Resolution_Width",
// "Width_Height","Max_Height","Max_Width"}] and "BitsPerPel".
int ReadMonitors(Json::Value& target, WmiConnection& connection);
// "Sound_Card": [{"Sound_Card_Name","Sound_Card_Manufacturer"}].
int ReadSoundDevices(WmiConnection& connection, Json::Value& target);

}  // namespace machine
