// Processors, memory and video cards: the readers whose arrays are cached for
// the whole process.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "machine/hardware_cache.h"
#include "machine/hardware_names.h"
#include "machine/hardware_readers.h"
#include "machine/registry_key.h"
#include "machine/wmi_query.h"

namespace machine {

int ReadProcessors(WmiConnection& connection, Json::Value& target) {
    if (auto cached = CachedProcessors()) {
        target["CPU"] = *cached;
        return kReaderDone;
    }
    if (!connection.services) return kReaderNoConnection;

    Json::Value processors(Json::arrayValue);
    const HRESULT result = CollectWmiEntries(
        connection.services.get(), L"Select * FROM Win32_Processor", processors,
        [](IWbemClassObject& cpu, Json::Value& entry) {
            const Win32Reg::RegistryKey description =
                Win32Reg::LocalMachine().OpenSubKey(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0");
            if (description.IsOpen()) {
                entry["CPU_Name"] = base::ToGbk(description.ReadString(L"ProcessorNameString"));
            } else {
                SetTextMember(entry, "CPU_Name", cpu, L"Name");
            }
            SetTextMember(entry, "CPU_Manufacturer", cpu, L"Manufacturer");
            long number = 0;
            if (ReadInt32(cpu, L"ProcessorType", number)) entry["CPU_Type"] = ProcessorTypeName(number);
            if (ReadInt32(cpu, L"Architecture", number)) entry["CPU_Architecture"] = ProcessorArchitectureName(number);
            return true;
        });
    if (FAILED(result)) return result;
    target["CPU"] = StoreProcessors(processors);
    return kReaderDone;
}

int ReadMemory(WmiConnection& connection, Json::Value& target) {
    if (auto cached = CachedMemoryModules()) {
        target["Memory"] = cached->modules;
        target["Memory_Total_Capacity"] = cached->totalCapacity;
        return kReaderDone;
    }
    if (!connection.services) return kReaderNoConnection;

    CachedMemory memory{Json::Value(Json::arrayValue), 0};
    HRESULT result = ForEachWmiObject(connection.services.get(), L"Select * From Win32_ComputerSystem",
                                      [&](IWbemClassObject& system) {
                                          std::uint64_t total = 0;
                                          if (!ReadCount64(system, L"TotalPhysicalMemory", total)) return;
                                          memory.totalCapacity = static_cast<Json::Int64>(total);
                                          target["Memory_Total_Capacity"] = memory.totalCapacity;
                                      });
    if (FAILED(result)) return result;

    long memoryType = 0;  // like every property, kept from the module before when unreadable
    result = CollectWmiEntries(connection.services.get(), L"Select * FROM Win32_PhysicalMemory", memory.modules,
                               [&](IWbemClassObject& module, Json::Value& entry) {
                                   ReadInt32(module, L"MemoryType", memoryType);
                                   if (IsMemoryTypeLeftOut(memoryType)) return false;
                                   entry["Memory_Type"] = MemoryTypeName(memoryType);
                                   std::uint64_t capacity = 0;
                                   if (ReadCount64(module, L"Capacity", capacity)) {
                                       entry["Memory_Capacity"] = Json::UInt64(capacity);
                                   }
                                   std::uint32_t speed = 0;
                                   if (ReadUInt32(module, L"Speed", speed)) entry["Memory_Frequency"] = Json::UInt(speed);
                                   return true;
                               });
    if (FAILED(result)) return result;
    target["Memory"] = StoreMemoryModules(memory).modules;
    return kReaderDone;
}

int ReadVideoCards(WmiConnection& connection, Json::Value& target) {
    if (auto cached = CachedVideoCards()) {
        target["Video_Card"] = *cached;
        return kReaderDone;
    }
    if (!connection.services) return kReaderNoConnection;

    Json::Value cards(Json::arrayValue);
    const HRESULT result = CollectWmiEntries(connection.services.get(), L"Select * FROM Win32_VideoController", cards,
                                             [](IWbemClassObject& card, Json::Value& entry) {
                                                 SetTextMember(entry, "Video_Card_Name", card, L"Name");
                                                 std::uint32_t memoryBytes = 0;
                                                 if (ReadUInt32(card, L"AdapterRAM", memoryBytes)) {
                                                     entry["Video_Card_Memory_Capacity"] = Json::UInt(memoryBytes);
                                                 }
                                                 SetTextMember(entry, "Video_Card_Driver_Version", card,
                                                               L"DriverVersion");
                                                 return true;
                                             });
    if (FAILED(result)) return result;
    target["Video_Card"] = StoreVideoCards(cards);
    return kReaderDone;
}

}  // namespace machine
