/*
 * Holds the process-wide request count and hardware lock, handing out references to the single
 * instances.
 */
#include "stats/process_state.h"

namespace stats {
namespace {

std::atomic<int> pendingEventCount{0};

}  // namespace

std::atomic<int>& PendingEventCountOfProcess() { return pendingEventCount; }

std::timed_mutex& HardwareReadingTurn() {
    static std::timed_mutex& turn = *new std::timed_mutex;
    return turn;
}

}  // namespace stats
