/*
 * Decides whether a submission has to wait for the hardware turn and whether its WMI set-up is
 * forced. The constructor takes the turn and opens the session; FactsRead gives the turn back
 * while the session stays open.
 */
#include "stats/hardware_reading.h"

#include "machine/hardware_cache.h"
#include "machine/hardware_flags.h"
#include "stats/process_state.h"

namespace stats {
namespace {

// Looks only at the parts named in `flags`; without any of them nothing is lacking.
bool LacksCachedFacts(int flags) {
    return ((flags & machine::kHardwareProcessors) && !machine::CachedProcessors()) ||
           ((flags & machine::kHardwareMemory) && !machine::CachedMemoryModules()) ||
           ((flags & machine::kHardwareVideoCards) && !machine::CachedVideoCards());
}

machine::WmiConnectMode ModeFor(int flags, WmiRefresh refresh) {
    const bool force = refresh == WmiRefresh::Always ||
                       (refresh == WmiRefresh::WhenFactsUncached && LacksCachedFacts(flags));
    return force ? machine::WmiConnectMode::Force : machine::WmiConnectMode::IfNotSetUp;
}

}  // namespace

HardwareReading::HardwareReading(int hardwareFlags, WmiRefresh refresh)
    : turn_(HardwareReadingTurn(), std::defer_lock) {
    if ((hardwareFlags & machine::kAllHardwareFlags) == 0 && refresh != WmiRefresh::Always &&
        machine::IsWmiReady()) {
        session_.emplace(connection_, machine::WmiConnectMode::IfNotSetUp);  // finds it set up: does nothing
        return;
    }
    // After a time-out there is no session, and connection() hands out a connection that was never
    // set up here.
    if (!turn_.try_lock_for(kHardwareTurnWait)) return;
    // Decided under the turn: the submission before may just have filled the caches.
    session_.emplace(connection_, ModeFor(hardwareFlags, refresh));
}

void HardwareReading::FactsRead() {
    // The constructor may have returned without the turn, and unlocking a lock that is not owned
    // throws.
    if (turn_.owns_lock()) turn_.unlock();
}

}  // namespace stats
