#include "machine/hardware_cache.h"

#include <mutex>

namespace machine {

namespace {

template <typename Value>
class FirstFillCache {
public:
    std::optional<Value> Get() {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }
    Value Store(const Value& candidate) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!value_) value_ = candidate;
        return *value_;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock_);
        value_.reset();
    }

private:
    std::mutex lock_;
    std::optional<Value> value_;  // empty until filled; an empty array counts as filled
};

FirstFillCache<Json::Value> processorCache;
FirstFillCache<CachedMemory> memoryCache;
FirstFillCache<Json::Value> videoCardCache;

}  // namespace

std::optional<Json::Value> CachedProcessors() { return processorCache.Get(); }
Json::Value StoreProcessors(const Json::Value& processors) { return processorCache.Store(processors); }

std::optional<CachedMemory> CachedMemoryModules() { return memoryCache.Get(); }
CachedMemory StoreMemoryModules(const CachedMemory& memory) { return memoryCache.Store(memory); }

std::optional<Json::Value> CachedVideoCards() { return videoCardCache.Get(); }
Json::Value StoreVideoCards(const Json::Value& videoCards) { return videoCardCache.Store(videoCards); }

void ClearHardwareCachesForTesting() {
    processorCache.Clear();
    memoryCache.Clear();
    videoCardCache.Clear();
}

}  // namespace machine
