// How a benchmarked program says "my window is completely painted": it sets
// the named event the benchmark passed as its first argument. On the way it
// may mark the steps of its start; they reach the benchmark in a small shared
// block named after the event, each with the performance counter's value at
// that moment (one clock for every process of the system).
#pragma once

#include <windows.h>

#include <string>

namespace bench {

struct StartSteps {
    static constexpr LONG kMaxSteps = 16;
    struct Step {
        char name[24];
        LONGLONG counter;
    };
    LONG count;
    Step steps[kMaxSteps];
};

// The name of the block that carries the steps of the program told `eventName`.
std::wstring StartStepsName(const std::wstring& eventName);

// Notes that the start has reached `name` (a literal; at most 23 characters
// are kept, and the first StartSteps::kMaxSteps steps).
void MarkStep(const char* name);

// Hands the steps over and sets the event.
void SignalFirstPaint();

}  // namespace bench
