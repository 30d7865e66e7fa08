#include "net/write_callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

TEST(WriteToFile, WritesAndReturnsItemsWritten) {
    testing_support::ScratchDir scratch(L"write");
    const std::wstring path = scratch / L"out.bin";
    std::FILE* file = ::_wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    char data[] = "one\ntwo\n";
    EXPECT_EQ(4u, net::WriteToFile(data, 2, 4, file));
    std::fclose(file);
    std::string bytes;
    ASSERT_TRUE(testing_support::ReadBytes(path, bytes));
    EXPECT_EQ("one\ntwo\n", bytes);  // "wb": no newline translation
}

}  // namespace
