#include "net/curl_handles.h"

#include <mutex>

#include "net/cookie_jar.h"

namespace net {

void EnsureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::curl_global_init(CURL_GLOBAL_ALL);
        CookieJarPath();  // its first computation must not race either
    });
}

unique_curl NewEasyHandle() {
    EnsureCurlReady();
    return unique_curl(::curl_easy_init());
}

}  // namespace net
