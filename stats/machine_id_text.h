// The machine-id text handed out by GetMachId: "0x" + the first eight digits
// of the machine id + ", " + "0x" + the next eight, 22 characters.
#pragma once

#include <cstring>
#include <string>

#include "stats/result_codes.h"

namespace stats {

constexpr int kMachIdTextLength = 22;

// Empty when the machine id has fewer than 16 characters.
std::string MachIdText(const std::string& machId);

// Copies `text` with its terminator when `capacity` characters hold both:
// kDone; otherwise writes nothing and returns the text's length.
template <typename Char>
int CopyMachIdText(const std::basic_string<Char>& text, Char* buffer, int capacity) {
    const int length = static_cast<int>(text.size());
    if (buffer == nullptr || capacity <= length) return length;
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Char));
    return kDone;
}

}  // namespace stats
