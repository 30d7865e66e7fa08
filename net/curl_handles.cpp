#include "net/curl_handles.h"

#include <mutex>

namespace net {

void EnsureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { ::curl_global_init(CURL_GLOBAL_ALL); });
}

unique_curl NewEasyHandle() {
    EnsureCurlReady();
    return unique_curl(::curl_easy_init());
}

}  // namespace net
