/*
 * Gathers what a record says about the machine into one value. Hardware parts are read only on
 * request and through the caller's connection; the adapter lists, OS text and machine id are read
 * on every call and need no connection.
 */
#include <winsock2.h>  // before windows.h, for the adapter list

#include "stats/machine_facts.h"

#include <vector>

#include "machine/hardware_flags.h"
#include "machine/hardware_readers.h"
#include "machine/machine_id.h"
#include "machine/network_adapters.h"
#include "machine/os_code.h"

namespace stats {
namespace {

// An empty item keeps its separator, so positions are preserved: "a", "" and "b" give "a;;b". No
// items give an empty text.
std::string JoinWithSemicolons(const std::vector<std::string>& items) {
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += ';';
        joined += items[i];
    }
    return joined;
}

}  // namespace

MachineFacts CollectMachineFacts(machine::WmiConnection& connection, int hardwareFlags) {
    MachineFacts facts;
    // A part that is not asked for stays the empty object it was initialised with.
    if (hardwareFlags & machine::kHardwareProcessors) machine::ReadProcessors(connection, facts.processors);
    if (hardwareFlags & machine::kHardwareMemory) machine::ReadMemory(connection, facts.memory);
    if (hardwareFlags & machine::kHardwareVideoCards) machine::ReadVideoCards(connection, facts.videoCards);
    AdapterLists adapters = CollectAdapterLists();
    facts.macList = std::move(adapters.macList);
    facts.ipList = std::move(adapters.ipList);
    machine::GetOsCode(facts.osText);
    machine::ComputeMachId(facts.machId);
    return facts;
}

AdapterLists CollectAdapterLists() {
    std::vector<std::string> addresses;
    std::vector<std::string> ips;
    machine::ListAdapterAddresses(addresses, ips);
    return {JoinWithSemicolons(addresses), JoinWithSemicolons(ips)};
}

}  // namespace stats
