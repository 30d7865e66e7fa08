#include "machine/system_information.h"

#include <algorithm>

#include "machine/system_library.h"

namespace machine {

namespace {

constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004L);

using QuerySystemInformation = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);

}  // namespace

std::vector<ULONG_PTR> QuerySystemList(ULONG informationClass, size_t firstSize, size_t largestSize) {
    const SystemLibrary ntdll(L"ntdll.dll");
    const auto query = ntdll.Find<QuerySystemInformation>("NtQuerySystemInformation");
    if (query == nullptr) return {};
    std::vector<ULONG_PTR> buffer(std::min(firstSize, largestSize) / sizeof(ULONG_PTR));
    for (;;) {
        ULONG needed = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        const LONG status = query(informationClass, buffer.data(), size, &needed);
        if (status >= 0) return buffer;
        if (status != kStatusInfoLengthMismatch || size >= largestSize) return {};
        // The list may grow between two questions: ask with room to spare.
        const size_t grown = std::max<size_t>(size * 2, static_cast<size_t>(needed) + (64u << 10));
        buffer.assign(std::min(grown, largestSize) / sizeof(ULONG_PTR), 0);
    }
}

}  // namespace machine
