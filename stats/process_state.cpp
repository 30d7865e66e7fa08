#include "stats/process_state.h"

#include "stats/data_statistics_imp.h"

namespace stats {
namespace {

std::atomic<int> pendingEventCount{0};

CDataStatisticsImp processWideStatistics;

}  // namespace

std::atomic<int>& PendingEventCountOfProcess() { return pendingEventCount; }

std::timed_mutex& HardwareReadingTurn() {
    static std::timed_mutex& turn = *new std::timed_mutex;
    return turn;
}

CDataStatisticsImp& ProcessWideStatistics() { return processWideStatistics; }

}  // namespace stats
