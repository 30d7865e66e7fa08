#include "net/write_callbacks.h"

#include <cstdio>

namespace net {

std::size_t AppendToString(char* data, std::size_t size, std::size_t count, void* target) {
    if (target == nullptr) return static_cast<std::size_t>(-1);
    try {
        static_cast<std::string*>(target)->append(data, size * count);
    } catch (...) {  // out of memory: no exception may reach libcurl
        return 0;
    }
    return size * count;
}

std::size_t AppendWithinLimit(char* data, std::size_t size, std::size_t count, void* target) {
    if (target == nullptr) return static_cast<std::size_t>(-1);
    const auto* bounded = static_cast<const BoundedText*>(target);
    const std::size_t bytes = size * count;
    if (bytes > bounded->maxBytes || bounded->text->size() > bounded->maxBytes - bytes) {
        std::string().swap(*bounded->text);  // no part of a refused reply is kept
        return 0;
    }
    return AppendToString(data, size, count, bounded->text);
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

}  // namespace net
