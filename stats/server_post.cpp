#include "stats/server_post.h"

#include "net/http_request.h"
#include "stats/record_text.h"
#include "stats/result_codes.h"

namespace stats {
namespace {

constexpr long kPostTimeoutSeconds = 3;  // connect and total, for each server

}  // namespace

int PostToServers(const std::vector<std::string>& urls, const std::string& body) {
    for (const std::string& url : urls) {
        if (url.empty()) continue;
        std::string reply;
        // A reply over the limit comes back empty: no acceptance, the next server.
        net::PostWithTimeouts(url.c_str(), body.c_str(), reply, kPostTimeoutSeconds, kPostTimeoutSeconds,
                              net::kReplyLimitBytes);
        if (HasAcceptanceMark(reply)) return kDone;
    }
    return kNotDone;
}

}  // namespace stats
