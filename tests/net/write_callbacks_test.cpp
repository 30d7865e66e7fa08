#include "net/write_callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"

namespace {

TEST(AppendToString, AppendsEveryByteUnchanged) {
    std::string target = "head:";
    char data[] = {'a', '\0', '\xff', 'b', '\r', '\n'};
    EXPECT_EQ(6u, net::AppendToString(data, 2, 3, &target));
    EXPECT_EQ(std::string("head:a\0\xff" "b\r\n", 11), target);
}

TEST(AppendToString, NoTargetReportsAWriteFailure) {
    char data[] = "abc";
    EXPECT_EQ(static_cast<std::size_t>(-1), net::AppendToString(data, 1, 3, nullptr));
}

TEST(AppendWithinLimit, KeepsUpToTheLimitAndDropsEverythingPastIt) {
    struct Case {
        const char* name;
        std::string before;
        std::size_t size;
        std::size_t count;
        std::size_t limit;
        std::size_t expectedTaken;
        std::string expectedText;
    };
    const Case cases[] = {
        {"fills_to_the_limit", "ab", 1, 3, 5, 3, "abxyz"},
        {"below_the_limit", "", 1, 3, 10, 3, "xyz"},
        {"one_byte_past_drops_what_was_kept", "abc", 1, 3, 5, 0, ""},
        {"one_piece_longer_than_the_limit", "", 3, 1, 2, 0, ""},
        {"zero_limit_takes_nothing", "", 1, 1, 0, 0, ""},
        {"items_counted_by_size_times_count", "a", 2, 2, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before;
        net::BoundedText bounded{&text, c.limit};
        char data[] = "xyzw";
        EXPECT_EQ(c.expectedTaken, net::AppendWithinLimit(data, c.size, c.count, &bounded));
        EXPECT_EQ(c.expectedText, text);
    }
}

TEST(AppendWithinLimit, NoTargetReportsAWriteFailure) {
    char data[] = "abc";
    EXPECT_EQ(static_cast<std::size_t>(-1), net::AppendWithinLimit(data, 1, 3, nullptr));
}

TEST(WriteToFile, WritesAndReturnsItemsWritten) {
    testing_support::ScratchDir scratch(L"write");
    const std::wstring path = scratch / L"out.bin";
    {
        const base::unique_file file(::_wfopen(path.c_str(), L"wb"));
        ASSERT_TRUE(file);
        char data[] = "one\ntwo\n";
        EXPECT_EQ(4u, net::WriteToFile(data, 2, 4, file.get()));
    }
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadBytes(path, bytes));
    EXPECT_EQ("one\ntwo\n", bytes);  // "wb": no newline translation
}

}  // namespace
