// Reading back what the statistics service posted: a body's single form
// field decoded, and JSON parsed from it.
#pragma once

#include <string>

#include <json/value.h>

namespace stats_test {

// The decoded value of a body made of one field `name`=... ("info", "data");
// empty when the body does not start with that field.
std::string DecodedOnlyField(const std::string& body, const std::string& name);

// Parses a whole text as JSON; false when it is not.
bool ParseJson(const std::string& text, Json::Value& value);

}  // namespace stats_test
