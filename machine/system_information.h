// The system's own lists of what runs (its processes, every open handle),
// each read with one question to the system.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace machine {

// The system's answer for the information class, asked with a buffer of
// `firstSize` bytes that grows up to `largestSize` until the answer fits;
// empty when the system refuses it. Aligned for the entries it holds.
std::vector<ULONG_PTR> QuerySystemList(ULONG informationClass, size_t firstSize, size_t largestSize);

}  // namespace machine
