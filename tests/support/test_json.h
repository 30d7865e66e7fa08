// Reading back JSON that a program under test wrote or posted.
#pragma once

#include <string>

#include <json/value.h>

namespace testing_support {

// Parses a text as JSON by JsonCpp's default rules (which do not look at what
// follows the first value); false, with `value` unspecified, when it is not JSON.
bool ParseJson(const std::string& text, Json::Value& value);

}  // namespace testing_support
