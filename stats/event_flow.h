// One event, synchronously: configuration, keyword checks, the machine
// facts, the record, and the posts to each configured server until one
// accepts it. Code "0" through SubmitEventInst is the device report.
#pragma once

#include <string>

#include "stats/service_state.h"

namespace stats {

// The section of Serverlist.ini an event goes through.
enum class EventSection { Inst, Updt, Download };

// The work of SubmitEventInst, SubmitEventUpdt and SubmitEventDownload:
// a result code of stats/result_codes.h. The path rule may set
// state.serverListPath; a device report updates state.deviceHardware.
int SubmitEvent(EventSection section, const std::wstring& code, const std::wstring& info, int hardwareFlags,
                ServiceState& state);

}  // namespace stats
