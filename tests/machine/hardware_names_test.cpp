#include <gtest/gtest.h>

#include "machine/hardware_names.h"

namespace {

struct NameCase {
    long value;
    const char* name;
};

TEST(ProcessorTypeName, NamesTheSixTypesAndErrorOtherwise) {
    const NameCase cases[] = {{1, "Other"},          {2, "Unknown"},         {3, "Central Processor"},
                              {4, "Math Processor"}, {5, "DSP Processor"},   {6, "Video Processor"},
                              {0, "Error"},          {7, "Error"},           {-1, "Error"}};
    for (const NameCase& c : cases) EXPECT_STREQ(machine::ProcessorTypeName(c.value), c.name) << c.value;
}

TEST(ProcessorArchitectureName, NamesTheKnownArchitecturesAndErrorOtherwise) {
    const NameCase cases[] = {{0, "x86"},  {1, "MIPS"},  {2, "Alpha"}, {3, "PowerPC"}, {6, "Itanium-based systems"},
                              {9, "x64"},  {5, "Error"}, {4, "Error"}, {12, "Error"}};
    for (const NameCase& c : cases) EXPECT_STREQ(machine::ProcessorArchitectureName(c.value), c.name) << c.value;
}

TEST(MemoryTypeName, Types2To19AreLeftOutTheRestAreNamed) {
    for (long type = 2; type <= 19; ++type) EXPECT_TRUE(machine::IsMemoryTypeLeftOut(type)) << type;
    for (long type : {0L, 1L, 20L, 21L, 22L, 24L, 26L}) EXPECT_FALSE(machine::IsMemoryTypeLeftOut(type)) << type;
    const NameCase cases[] = {{20, "DDR"}, {21, "DDR-2"}, {0, "DDR-3"}, {1, "DDR-3"}, {22, "DDR-3"}, {24, "DDR-3"}};
    for (const NameCase& c : cases) EXPECT_STREQ(machine::MemoryTypeName(c.value), c.name) << c.value;
}

TEST(DecimalDigitsValue, ReadsA64BitCountDigitByDigit) {
    EXPECT_EQ(machine::DecimalDigitsValue(L"8589934592"), 8589934592ULL);
    EXPECT_EQ(machine::DecimalDigitsValue(L"18446744073709551615"), 18446744073709551615ULL);
    EXPECT_EQ(machine::DecimalDigitsValue(L"0"), 0u);
    EXPECT_EQ(machine::DecimalDigitsValue(L""), 0u);
    // No check for non-digits: ':' is one above '9' and counts as ten.
    EXPECT_EQ(machine::DecimalDigitsValue(L"1:"), 20u);
}

TEST(WidthHeightText, IsTheSinglePrecisionRatioInTheVariantsTextForm) {
    EXPECT_EQ(machine::WidthHeightText(1920, 1080), "1.777778");
    EXPECT_EQ(machine::WidthHeightText(1280, 1024), "1.25");
    EXPECT_EQ(machine::WidthHeightText(1024, 768), "1.333333");
    EXPECT_EQ(machine::WidthHeightText(0, 1080), "-1");
    EXPECT_EQ(machine::WidthHeightText(1920, 0), "-1");
}

}  // namespace
