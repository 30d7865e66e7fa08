#include "tests/support/test_json.h"

#include <json/reader.h>

#include <memory>

namespace testing_support {

bool ParseJson(const std::string& text, Json::Value& value) {
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

}  // namespace testing_support
