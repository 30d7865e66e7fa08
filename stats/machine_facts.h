// Reading the machine facts of one submission from machine/: the hardware
// readers on the submission's WMI connection (or their caches), the adapter
// lists, the OS code and the machine id, each read afresh.
#pragma once

#include <string>

#include "machine/wmi_connection.h"
#include "stats/event_record.h"

namespace stats {

// The facts of an event record; only the hardware parts `hardwareFlags`
// asks for are read, in the order processors, memory, video cards.
MachineFacts CollectMachineFacts(machine::WmiConnection& connection, int hardwareFlags);

struct AdapterLists {
    std::string macList;  // "%02x-%02x-%02x-%02x-%02x-%02x" of each adapter, joined by ";"
    std::string ipList;   // the first IP address of each, joined by ";"
};

// Both empty when the adapters cannot be listed.
AdapterLists CollectAdapterLists();

}  // namespace stats
