// Which hardware categories SystemInfoKeys.xml switches on, read from files
// the tests write: the built-in file and small documents around one rule each.
#include "machine/system_info_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/text.h"
#include "tests/support/test_files.h"

namespace {

// One document and the answer expected for one category. Whether the file is written is a field of
// its own because an empty document is a case too: EmptyFile writes zero bytes, NoFile writes
// nothing.
struct CategoryCase {
    const char* name;
    std::string document;  // the file's bytes
    bool written;          // false: no file at all
    const char* category;
    bool enabled;
};

void PrintTo(const CategoryCase& c, std::ostream* out) { *out << c.name; }

class HardwareCategoryTest : public ::testing::TestWithParam<CategoryCase> {
protected:
    // Googletest builds a new fixture for each case, so no case can read the file of the one
    // before.
    testing_support::ScratchDir dir{L"keys"};
};

TEST_P(HardwareCategoryTest, OnlySubmitTypeYesBelowPtHardwareSwitchesACategoryOn) {
    const std::wstring path = dir / L"SystemInfoKeys.xml";
    if (GetParam().written) {
        ASSERT_TRUE(testing_support::WriteBytes(path, GetParam().document));
    }
    EXPECT_EQ(machine::IsHardwareCategoryEnabled(path, GetParam().category), GetParam().enabled);
}

// Wraps hardware elements in the usual frame, with an empty pt_software beside them. Cases about
// the frame itself spell out their whole document.
std::string Keys(const std::string& hardware) {
    return "<pt_SystemInfo><pt_hardware>" + hardware + "</pt_hardware><pt_software/></pt_SystemInfo>";
}

// The value is compared exactly, so "yes" and "Yes " both leave a category off. Only the category
// element's own attribute counts: in YesWithItems the "No" on the inner item changes nothing. Of
// two elements with one name the first decides, so "No" followed by "Yes" is off. In Malformed the
// attribute says "Yes", but the element is not closed and the answer is still false.
INSTANTIATE_TEST_SUITE_P(
    Files, HardwareCategoryTest,
    ::testing::Values(
        CategoryCase{"Yes", Keys("<CPU_INFO SubmitType=\"Yes\"/>"), true, "CPU_INFO", true},
        CategoryCase{"YesWithItems", Keys("<Memory SubmitType=\"Yes\"><item Name=\"a\" SubmitType=\"No\"/></Memory>"),
                     true, "Memory", true},
        CategoryCase{"LowerCaseYes", Keys("<Monitor SubmitType=\"yes\"/>"), true, "Monitor", false},
        CategoryCase{"YesWithABlank", Keys("<Monitor SubmitType=\"Yes \"/>"), true, "Monitor", false},
        CategoryCase{"No", Keys("<Monitor SubmitType=\"No\"/>"), true, "Monitor", false},
        CategoryCase{"WithoutSubmitType", Keys("<Video_Card/>"), true, "Video_Card", false},
        CategoryCase{"ElementMissing", Keys("<CPU_INFO SubmitType=\"Yes\"/>"), true, "DISK_INFO", false},
        CategoryCase{"OnlyTheFirstElementOfTheName",
                     Keys("<Memory SubmitType=\"No\"/><Memory SubmitType=\"Yes\"/>"), true, "Memory", false},
        CategoryCase{"RootOfAnotherName", "<Other><pt_hardware><CPU_INFO SubmitType=\"Yes\"/></pt_hardware></Other>",
                     true, "CPU_INFO", true},
        CategoryCase{"BelowPtSoftwareDoesNotCount",
                     "<pt_SystemInfo><pt_hardware/><pt_software><CPU_INFO SubmitType=\"Yes\"/></pt_software>"
                     "</pt_SystemInfo>",
                     true, "CPU_INFO", false},
        CategoryCase{"NotNestedInPtHardware", "<pt_SystemInfo><CPU_INFO SubmitType=\"Yes\"/></pt_SystemInfo>", true,
                     "CPU_INFO", false},
        CategoryCase{"Malformed", "<pt_SystemInfo><pt_hardware><CPU_INFO SubmitType=\"Yes\"></pt_hardware>", true,
                     "CPU_INFO", false},
        CategoryCase{"EmptyFile", "", true, "CPU_INFO", false},
        CategoryCase{"NoFile", "", false, "CPU_INFO", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInSystemInfoKeysTest, SwitchesEveryHardwareCategoryOn) {
    const std::wstring path = base::FromUtf8(UNINST_BUILT_IN_SYSTEMINFOKEYS);
    // These names must be spelled as in the file, since the lookup goes by element name; an
    // unknown name simply reads as switched off.
    for (const char* category :
         {"CPU_INFO", "DISK_INFO", "Memory", "Monitor", "Video_Card", "Netword_Adapter", "SOUND_DEVICE"}) {
        EXPECT_TRUE(machine::IsHardwareCategoryEnabled(path, category)) << category;
    }
    // Guards the odd spelling: a correction in the file alone would switch the category off for
    // callers that ask for Netword_Adapter.
    EXPECT_FALSE(machine::IsHardwareCategoryEnabled(path, "Network_Adapter"));  // written with a d
}

}  // namespace
