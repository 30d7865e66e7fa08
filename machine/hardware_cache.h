// The process-wide caches of the processor, memory and video-card arrays:
// filled by the first successful reader of the process, then served for the
// rest of its life. Several submission threads may read at once; each cache
// has its own lock, held only to copy a value in or out (never during a WMI
// query), and the first value stored wins.
#pragma once

#include <optional>

#include <json/value.h>

namespace machine {

struct CachedMemory {
    Json::Value modules;        // the "Memory" array
    Json::Int64 totalCapacity;  // "Memory_Total_Capacity"
};

std::optional<Json::Value> CachedProcessors();
// Stores `processors` unless another thread filled the cache first; returns
// the cache's value either way.
Json::Value StoreProcessors(const Json::Value& processors);

std::optional<CachedMemory> CachedMemoryModules();
CachedMemory StoreMemoryModules(const CachedMemory& memory);

std::optional<Json::Value> CachedVideoCards();
Json::Value StoreVideoCards(const Json::Value& videoCards);

void ClearHardwareCachesForTesting();

}  // namespace machine
