// The WMI set-up of one submission flow and its close at the flow's end.
#pragma once

#include "machine/wmi_connection.h"

namespace stats {

// Closes at the end of the flow only what the flow's own set-up opened: a
// set-up that found WMI already prepared in this process left nothing to
// close, and closing anyway would uninitialise COM that is not ours. The
// device report connects with Force, so it always has something to close.
class WmiSession {
public:
    WmiSession(machine::WmiConnection& connection, machine::WmiConnectMode mode)
        : connection_(connection), opened_(machine::ConnectWmi(connection, mode) != machine::kWmiAlreadySetUp) {}
    ~WmiSession() {
        if (opened_) machine::DisconnectWmi(connection_);
    }
    WmiSession(const WmiSession&) = delete;
    WmiSession& operator=(const WmiSession&) = delete;

private:
    machine::WmiConnection& connection_;
    bool opened_;
};

}  // namespace stats
