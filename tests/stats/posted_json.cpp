/*
 * Turns a posted body back into checkable values: one function unwraps its only form field, the
 * other parses such text as JSON.
 */
#include "tests/stats/posted_json.h"

#include <json/reader.h>

#include <memory>

#include "tests/stats/server_list_file.h"

namespace stats_test {

std::string DecodedOnlyField(const std::string& body, const std::string& name) {
    const std::string prefix = name + "=";
    if (body.rfind(prefix, 0) != 0 || body.find('&') != std::string::npos) return {};
    return UrlDecode(body.substr(prefix.size()));
}

bool ParseJson(const std::string& text, Json::Value& value) {
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // The parser's messages stay in this local string, so the caller learns only success or
    // failure.
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

}  // namespace stats_test
