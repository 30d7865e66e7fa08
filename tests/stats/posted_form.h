// Reading back what the statistics service posted: a body's single form
// field decoded.
#pragma once

#include <string>

namespace stats_test {

// The decoded value of a body made of one field `name`=... ("info", "data");
// empty when the body does not start with that field.
std::string DecodedOnlyField(const std::string& body, const std::string& name);

}  // namespace stats_test
