// The statistics service's state that belongs to the whole process rather
// than to one service object. Nothing else of the service is shared between
// threads; the layer below keeps the rest:
// - WMI's "set up" flag and its four tallies (machine/wmi_connection.cpp):
//   atomics written by ConnectWmi and DisconnectWmi of any submitting thread,
//   under no lock; a submission that may set WMI up does so under the
//   hardware turn below.
// - The hardware caches (machine/hardware_cache.cpp): filled under the turn.
// - The service object behind GetMachIdText (stats/data_statistics_imp.cpp):
//   made at static initialisation, gone at process exit; only read.
#pragma once

#include <atomic>
#include <mutex>

namespace stats {

// Queue requests since the last list submission that posted a list. Every
// event queue of the process changes it, each under its own queue lock
// only; atomic, so that queues on different threads cannot lose each
// other's counts.
std::atomic<int>& PendingEventCountOfProcess();

// One reader of the hardware facts at a time (stats/hardware_reading.h
// takes and gives it back; nothing else touches it). Never destroyed: a
// reader stuck in WMI may still hold it when the process exits.
std::timed_mutex& HardwareReadingTurn();

}  // namespace stats
