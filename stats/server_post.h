// Posting a finished body to the servers of its section.
#pragma once

#include <string>
#include <vector>

namespace stats {

// Posts `body` to each URL in turn (empty ones skipped), each with 3-second
// connect and total time-outs, until a reply carries the acceptance mark:
// kDone then, kNotDone when none did. The transfer's result and the HTTP
// status are not looked at; a reply longer than net::kReplyLimitBytes is
// dropped unread and counts as no reply.
int PostToServers(const std::vector<std::string>& urls, const std::string& body);

}  // namespace stats
