// Owners for the libcurl objects a transfer uses: the easy handle, a header
// list and a multipart form. Each is released when its owner goes away.
#pragma once

#include <curl/curl.h>

#include "base/unique_handle.h"

namespace net {

struct CurlEasyTraits {
    static CURL* invalid() { return nullptr; }
    static void close(CURL* handle) { ::curl_easy_cleanup(handle); }
};
struct CurlSlistTraits {
    static curl_slist* invalid() { return nullptr; }
    static void close(curl_slist* list) { ::curl_slist_free_all(list); }
};
struct CurlMimeTraits {
    static curl_mime* invalid() { return nullptr; }
    static void close(curl_mime* mime) { ::curl_mime_free(mime); }
};

using unique_curl = base::UniqueHandle<CURL*, CurlEasyTraits>;
using unique_curl_slist = base::UniqueHandle<curl_slist*, CurlSlistTraits>;
using unique_curl_mime = base::UniqueHandle<curl_mime*, CurlMimeTraits>;

// libcurl's global state, set up once per process before the first transfer
// (safe to call from any thread, any number of times). Never torn down.
void EnsureCurlReady();

// A new easy handle, after EnsureCurlReady; empty when libcurl has none.
unique_curl NewEasyHandle();

}  // namespace net
