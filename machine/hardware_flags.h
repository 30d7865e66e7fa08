// Which hardware facts an event record carries: the bits of a submission's
// hardwareFlags. The readers of machine/ and every stage of the statistics
// service take them from here; the service's public header passes them on.
#pragma once

namespace machine {

enum HardwareFlag : int {
    kHardwareProcessors = 1,
    kHardwareMemory = 2,
    kHardwareVideoCards = 4,
};

// The bits above together; other bits of a hardwareFlags value are ignored.
constexpr int kAllHardwareFlags = kHardwareProcessors | kHardwareMemory | kHardwareVideoCards;

}  // namespace machine
