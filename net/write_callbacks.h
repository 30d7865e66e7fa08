// The write callbacks libcurl hands received bytes to.
#pragma once

#include <cstddef>

namespace net {

// Appends size * count bytes to the std::string at `target`, unchanged, and
// takes them all; with no target it returns (size_t)-1, which ends the
// transfer with a write error.
std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target);

// fwrite to the open FILE* at `file`; a short write ends the transfer.
std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file);

}  // namespace net
