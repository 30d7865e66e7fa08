// One submission's reading of the hardware facts: its WMI set-up, taken in
// turn with every other submission of the process, and its close.
//
// The processor, memory and video-card readers fill process-wide caches
// through a WMI connection of their submission; a set-up that finds WMI
// "already set up" connects nothing and its readers answer from the caches.
// So submissions take turns from the set-up to the end of their facts: those
// that read hardware facts, and any that may be the one to set WMI up. The
// first set-up of the process may come from a submission that reads nothing
// (a file report); one asking for facts not yet cached may therefore connect
// anew (WmiRefresh).
#pragma once

#include <chrono>
#include <mutex>
#include <optional>

#include "machine/wmi_connection.h"
#include "stats/wmi_session.h"

namespace stats {

// When a submission connects although WMI is set up in the process already.
enum class WmiRefresh {
    Never,               // reads what the caches hold
    WhenFactsUncached,   // a hardware part it asks for is not cached yet
    Always,              // reads every fact afresh
};

// How long a submission waits for its turn. A turn held longer is stuck in
// WMI; the submission then goes without the facts, as when WMI is unavailable.
constexpr auto kHardwareTurnWait = std::chrono::seconds(10);

class HardwareReading {
public:
    // Sets WMI up for facts with the hardware parts `hardwareFlags`, under
    // the turn; without a set-up at all when the turn does not come in time.
    // A submission asking for no hardware part goes without the turn once
    // WMI is set up: its set-up does nothing then.
    HardwareReading(int hardwareFlags, WmiRefresh refresh);
    HardwareReading(const HardwareReading&) = delete;
    HardwareReading& operator=(const HardwareReading&) = delete;

    machine::WmiConnection& connection() { return connection_; }

    // The facts are read: the next submission may take its turn. WMI itself
    // stays open until this object goes.
    void FactsRead();

private:
    // In this order so that the turn is given back before WMI is closed, and
    // the connection outlives its session.
    machine::WmiConnection connection_;
    std::optional<WmiSession> session_;
    std::unique_lock<std::timed_mutex> turn_;
};

}  // namespace stats
