// What one statistics service object keeps between its submissions; the
// flows of stats/event_flow.h and the event queue read and update it.
#pragma once

#include <string>

#include <json/value.h>

namespace stats {

struct ServiceState {
    std::wstring serverListPath;  // empty until SetServerListPath or the path rule sets it
    std::string sessionId;        // "Sessionid" of every record (GBK)
    // The hardware categories of this object's device reports: a category
    // read by an earlier report stays until it is read again.
    Json::Value deviceHardware{Json::objectValue};
};

}  // namespace stats
