/*
 * Checks the short code that describes a Windows system: major and minor version, service pack, 32
 * or 64 bit, and a class for the ANSI code page, written one after the other. Fixed examples go
 * through BitnessOf and CodePageClassOf into FormatOsCode, as named systems would. The last tests
 * compare the results for the running system with values read directly from Windows.
 */
#include <gtest/gtest.h>

#include "machine/os_code.h"

namespace {

struct OsCase {
    const char* name;
    int major;
    int minor;
    int servicePack;
    WORD architecture;
    unsigned codePage;
    const char* expected;
};

class FormatOsCodeTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(FormatOsCodeTest, WritesTheFiveFieldsWithoutSeparators) {
    const OsCase& c = GetParam();
    EXPECT_EQ(machine::FormatOsCode(c.major, c.minor, std::to_string(c.servicePack),
                                    machine::BitnessOf(c.architecture), machine::CodePageClassOf(c.codePage)),
              c.expected);
}

// Fields are neither separated nor padded. The values 6, 1, 1, 64, 0 give 611640, but 10, 0, 0,
// 64, 0 give 1000640 with seven characters, so fields cannot be read back by fixed position.
INSTANTIATE_TEST_SUITE_P(
    Systems, FormatOsCodeTest,
    ::testing::Values(OsCase{"Windows7Sp1Chinese", 6, 1, 1, PROCESSOR_ARCHITECTURE_AMD64, 936, "611640"},
                      OsCase{"WindowsXpSp3Western", 5, 1, 3, PROCESSOR_ARCHITECTURE_INTEL, 1252, "513321"},
                      OsCase{"Windows81Cyrillic", 6, 3, 0, PROCESSOR_ARCHITECTURE_AMD64, 1251, "630642"},
                      OsCase{"Windows10TakesTwoDigits", 10, 0, 0, PROCESSOR_ARCHITECTURE_AMD64, 936, "1000640"},
                      OsCase{"ItaniumCountsAs64", 5, 2, 2, PROCESSOR_ARCHITECTURE_IA64, 950, "522640"}),
    [](const ::testing::TestParamInfo<OsCase>& info) { return std::string(info.param.name); });

TEST(BitnessOf, NativeArchitectureOfA64BitSystemGives64) {
    // A 32-bit process on 64-bit Windows is told PROCESSOR_ARCHITECTURE_AMD64
    // by GetNativeSystemInfo (GetSystemInfo would say INTEL).
    EXPECT_EQ(sizeof(void*), 4u);
    // These helpers return C strings, so the text is compared; EXPECT_EQ would compare pointers.
    EXPECT_STREQ(machine::BitnessOf(PROCESSOR_ARCHITECTURE_AMD64), "64");
    EXPECT_STREQ(machine::BitnessOf(PROCESSOR_ARCHITECTURE_IA64), "64");
    EXPECT_STREQ(machine::BitnessOf(PROCESSOR_ARCHITECTURE_INTEL), "32");
    EXPECT_STREQ(machine::BitnessOf(PROCESSOR_ARCHITECTURE_ARM), "32");
}

TEST(CodePageClassOf, ChinesePagesAre0WesternIs1OthersAre2) {
    for (unsigned page : {936u, 950u, 10002u, 10008u, 20000u, 20002u, 20936u, 50227u, 50229u, 50935u, 50936u,
                          51936u, 51950u, 52936u, 54936u}) {
        EXPECT_STREQ(machine::CodePageClassOf(page), "0") << page;
    }
    EXPECT_STREQ(machine::CodePageClassOf(1252), "1");
    // Japanese 932, Korean 949 and UTF-8 (65001) fall into the last class, and so does 0.
    for (unsigned page : {437u, 932u, 949u, 1250u, 1251u, 1253u, 65001u, 0u}) {
        EXPECT_STREQ(machine::CodePageClassOf(page), "2") << page;
    }
}

TEST(GetCodePageClass, ClassifiesTheAnsiCodePage) {
    // The old text shows that the output is replaced and not added to.
    std::string codePageClass = "stale";
    EXPECT_EQ(machine::GetCodePageClass(codePageClass), 1);
    EXPECT_EQ(codePageClass, machine::CodePageClassOf(::GetACP()));
}

TEST(GetOsCode, DescribesTheRunningSystemFromNtdllsNumbers) {
    using GetNumbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
    const auto getNumbers =
        reinterpret_cast<GetNumbers>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers"));
    ASSERT_NE(getNumbers, nullptr);
    DWORD major = 0, minor = 0, build = 0;
    getNumbers(&major, &minor, &build);
    OSVERSIONINFOEXW version = {};
    // GetVersionExW fails unless the size is set first. Its answer is used here for the service
    // pack alone; major and minor come from ntdll, since GetVersionExW may report an older version
    // to programs without a matching manifest.
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
    SYSTEM_INFO native = {};
    ::GetNativeSystemInfo(&native);

    std::string osCode = "stale";
    EXPECT_EQ(machine::GetOsCode(osCode), 1);
    EXPECT_EQ(osCode, std::to_string(major) + std::to_string(minor) + std::to_string(version.wServicePackMajor) +
                          machine::BitnessOf(native.wProcessorArchitecture) + machine::CodePageClassOf(::GetACP()));
}

}  // namespace
