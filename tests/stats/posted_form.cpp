/*
 * Strips the `name=` prefix from a posted body and percent-decodes the rest; a second field makes
 * the result empty.
 */
#include "tests/stats/posted_form.h"

#include "tests/stats/server_list_file.h"

namespace stats_test {

std::string DecodedOnlyField(const std::string& body, const std::string& name) {
    const std::string prefix = name + "=";
    if (body.rfind(prefix, 0) != 0 || body.find('&') != std::string::npos) return {};
    return UrlDecode(body.substr(prefix.size()));
}

}  // namespace stats_test
