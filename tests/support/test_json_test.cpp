#include "tests/support/test_json.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ParseJson;

TEST(ParseJson, ReadsAWholeObject) {
    Json::Value value;
    ASSERT_TRUE(ParseJson(R"({"code":"12060000","list":[1,2]})", value));
    EXPECT_EQ(value["code"].asString(), "12060000");
    EXPECT_EQ(value["list"].size(), 2u);
}

TEST(ParseJson, RefusesWhatIsNotJson) {
    for (const char* text : {"", "not json", "{\"open\":"}) {
        Json::Value value;
        EXPECT_FALSE(ParseJson(text, value)) << text;
    }
}

}  // namespace
