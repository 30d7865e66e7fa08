// The write callbacks libcurl hands received bytes to.
#pragma once

#include <cstddef>
#include <string>

namespace net {

// Appends size * count bytes to the std::string at `target`, unchanged, and
// takes them all; with no target it returns (size_t)-1, which ends the
// transfer with a write error.
std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target);

// A response text that may not grow beyond maxBytes. A reply that would pass
// the limit is abandoned: the text is emptied and its memory given back at
// once, and the transfer ends with a write error.
struct BoundedText {
    std::string* text;
    std::size_t maxBytes;
};

// AppendToString for the BoundedText at `target`.
std::size_t AppendWithinLimit(char* data, std::size_t size, std::size_t count, void* target);

// fwrite to the open FILE* at `file`; a short write ends the transfer.
std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file);

}  // namespace net
