// Detection of installed software by category, against programs the tests
// write into the registry (a root of their own, removed afterwards) and the
// built-in SystemInfoKeys.xml or variations of it.
#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "machine/software_detection.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

namespace {

using machine::CInstalledProgramList;
using machine::ProgramVersions;
using testing_support::ScopedRegistryEntries;
using testing_support::ScopedRegistryValue;

// Lies under HKEY_CURRENT_USER, apart from the real uninstall keys, so programs installed on the
// test machine cannot enter the results.
constexpr wchar_t kTestRoot[] = L"SOFTWARE\\UninstTests\\DetectionUninstall";
constexpr wchar_t kIEKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer";

const std::wstring kBuiltInKeys = base::FromUtf8(UNINST_BUILT_IN_SYSTEMINFOKEYS);

struct Program {
    const wchar_t* displayName;
    const wchar_t* displayVersion;
};

// Runs the path from registry to result: Install writes programs and scans them into the list, and
// Detect matches that list against one category of a keys file. The list and the working set live
// as long as one test, so several Detect calls in a test share both.
class SoftwareDetectionTest : public ::testing::Test {
protected:
    // No Internet Explorer version unless a case sets one.
    void SetUp() override { ASSERT_TRUE(ieVersion.Remove()); }

    // Writes the programs under the test root, in key-name order, and scans them.
    void Install(const std::vector<Program>& programs) {
        for (size_t i = 0; i < programs.size(); ++i) {
            wchar_t keyName[16];
            // Zero padding keeps key-name order equal to vector order: P002 sorts before P010,
            // while P2 would sort after P10.
            std::swprintf(keyName, 16, L"P%03zu", i);
            ASSERT_TRUE(entries.Add(HKEY_CURRENT_USER, kTestRoot, keyName,
                                    {{L"DisplayName", programs[i].displayName},
                                     {L"DisplayVersion", programs[i].displayVersion}}));
        }
        list.Scan();
        // Stops the helper if a program was skipped or a foreign one was picked up. An ASSERT
        // returns from this helper only; the calling test goes on.
        ASSERT_EQ(list.Programs().size(), programs.size());
    }
    // The category's result as "name=version" texts (from GBK), with the
    // return value.
    std::pair<int, std::vector<std::wstring>> Detect(const char* category, const std::wstring& keysPath = kBuiltInKeys) {
        // Fresh for each call, unlike the working set, so what is found below comes from this
        // call.
        Json::Value target;
        const int result = machine::DetectSoftwareCategory(list, workingSet, keysPath, category, target);
        std::vector<std::wstring> found;
        for (const Json::Value& entry : target) {
            found.push_back(base::FromGbk(entry["Name"].asString()) + L"=" +
                            base::FromGbk(entry["Version"].asString()));
        }
        // A null value would also loop zero times and look like an empty result, so the type is
        // checked apart from the contents.
        if (result == 1) {
            EXPECT_TRUE(target.isArray());
        }
        return {result, found};
    }
    ScopedRegistryEntries entries;
    // The root is given as text with the hive's name in front, whereas the entries above are
    // written with the hive handle and the bare path.
    CInstalledProgramList list{{std::wstring(L"HKEY_CURRENT_USER\\") + kTestRoot}};
    ProgramVersions workingSet;
    ScopedRegistryValue ieVersion{HKEY_LOCAL_MACHINE, kIEKey, L"Version"};
};

using Found = std::vector<std::wstring>;

TEST_F(SoftwareDetectionTest, ARegkeyMatchesTheNameAndANameContinuingAfterItButNotItsSecondWordAlone) {
    Install({{L"Google Chrome", L"1"}, {L"Google Chrome Beta", L"2"}, {L"Chrome", L"3"}});
    EXPECT_EQ(Detect("Browser_Software"), std::make_pair(1, Found{L"Google Chrome=1", L"Google Chrome Beta=2"}));
}

// The version number in the first name is preceded by the blank that the item asks for. The second
// name ends right after "Firefox", so it is not listed.
TEST_F(SoftwareDetectionTest, TheTrailingBlankOfFirefoxMustBeThere) {
    Install({{L"Mozilla Firefox 24.0 (x86 zh-CN)", L"24.0"}, {L"Mozilla Firefox", L"25.0"}});
    EXPECT_EQ(Detect("Browser_Software"), std::make_pair(1, Found{L"Mozilla Firefox 24.0 (x86 zh-CN)=24.0"}));
}

// Case is ignored for matching but not for sorting: '7' (0x37) comes before 'W' (0x57), and 'W'
// before 'd' (0x64).
TEST_F(SoftwareDetectionTest, AsciiLettersMatchWhateverTheirCase) {
    Install({{L"WINRAR archiver", L"5.0"}, {L"7-zip 9.20", L"9.20"}, {L"daemon tools lite", L"4.4"}});
    EXPECT_EQ(Detect("Compression_Tools"),
              std::make_pair(1, Found{L"7-zip 9.20=9.20", L"WINRAR archiver=5.0", L"daemon tools lite=4.4"}));
}

TEST_F(SoftwareDetectionTest, TheSameDisplayNameTwiceKeepsTheVersionListedFirst) {
    Install({{L"Skype", L"6.0"}, {L"Skype", L"7.0"}});
    // Pins the scan order the next check depends on: key P000 with 6.0 is listed before P001 with
    // 7.0.
    ASSERT_EQ(list.Programs()[0].displayVersion, L"6.0");
    EXPECT_EQ(Detect("Chat_Tools"), std::make_pair(1, Found{L"Skype=6.0"}));
}

TEST_F(SoftwareDetectionTest, AProgramMatchingTwoItemsOfTheCategoryIsListedOnce) {
    Install({{L"风行 funshion 播放器", L"3.0"}});
    EXPECT_EQ(Detect("Media_Player"), std::make_pair(1, Found{L"风行 funshion 播放器=3.0"}));
    // The working set is keyed by display name, so a second matching item lands on the entry that
    // is already there.
    EXPECT_EQ(workingSet.size(), 1u);
}

// "QQ音" stops one character short of "QQ音乐" and is not listed; extra text after the match, as in
// "QQ音乐2014", does no harm.
TEST_F(SoftwareDetectionTest, ChineseLettersMatchOnlyExactly) {
    Install({{L"QQ音乐2014", L"11.5"}, {L"QQ音", L"1"}, {L"酷狗音乐", L"7.6"}});
    EXPECT_EQ(Detect("Music_Tools"), std::make_pair(1, Found{L"QQ音乐2014=11.5", L"酷狗音乐=7.6"}));
}

// Compares the raw bytes instead of using Detect, which converts the names back from GBK and would
// hide the encoding.
TEST_F(SoftwareDetectionTest, NamesAreGbkWhateverTheAnsiCodePage) {
    Install({{L"Skype \u2014 6.11", L"6.11"}, {L"腾讯QQ2013", L"5.0"}});
    Json::Value target;
    ASSERT_EQ(machine::DetectSoftwareCategory(list, workingSet, kBuiltInKeys, "Chat_Tools", target), 1);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[0]["Name"], "Skype \xA1\xAA 6.11");  // the em dash in GBK
    // The escape \xB6 ends at the Q because Q is no hex digit. A digit or a letter from A to F in
    // that place would be taken into the escape.
    EXPECT_EQ(target[1]["Name"], "\xCC\xDA\xD1\xB6QQ2013");
}

// Keys compare by UTF-16 code unit: 'Q' is 0x51, 'f' is 0x66 and 'i' is 0x69, whatever order the
// programs were installed in.
TEST_F(SoftwareDetectionTest, EntriesComeInCodeUnitOrderSoUpperCaseSortsFirst) {
    Install({{L"iTunes", L"12.0"}, {L"QQ音乐", L"11.0"}, {L"foobar2000", L"1.3"}});
    EXPECT_EQ(Detect("Music_Tools"), std::make_pair(1, Found{L"QQ音乐=11.0", L"foobar2000=1.3", L"iTunes=12.0"}));
}

// Result 1 means that the category was found in the file, even if no program matches. Result 0 is
// kept for a category or file that cannot be read, as the file cases below show.
TEST_F(SoftwareDetectionTest, ACategoryWithoutInstalledMatchesGivesAnEmptyArray) {
    Install({{L"Notepad++", L"6.5"}});
    EXPECT_EQ(Detect("Other_Software"), std::make_pair(1, Found{}));
}

TEST_F(SoftwareDetectionTest, InternetExplorerIsAddedWithANonEmptyVersionOnly) {
    Install({{L"Opera 12.16", L"12.16"}});
    {
        // Lives until the end of its block. The last check of this test relies on the value being
        // gone again by then.
        ScopedRegistryValue ie(HKEY_LOCAL_MACHINE, kIEKey, L"Version");
        ASSERT_TRUE(ie.SetText(L"9.11.9600.16428"));
        EXPECT_EQ(Detect("Browser_Software"),
                  std::make_pair(1, Found{L"Internet Explorer=9.11.9600.16428", L"Opera 12.16=12.16"}));
        // Only the browser category asks for it.
        EXPECT_EQ(Detect("Chat_Tools"), std::make_pair(1, Found{}));
    }
    {
        ScopedRegistryValue ie(HKEY_LOCAL_MACHINE, kIEKey, L"Version");
        ASSERT_TRUE(ie.SetText(L""));
        EXPECT_EQ(Detect("Browser_Software"), std::make_pair(1, Found{L"Opera 12.16=12.16"}));
    }
    EXPECT_EQ(Detect("Browser_Software"), std::make_pair(1, Found{L"Opera 12.16=12.16"}));  // no value
}

TEST_F(SoftwareDetectionTest, AnInternetExplorerFoundAmongTheProgramsKeepsItsOwnVersion) {
    Install({{L"Internet Explorer", L"8.0"}, {L"Windows Internet Explorer 8", L"8.0.7600"}});
    ScopedRegistryValue ie(HKEY_LOCAL_MACHINE, kIEKey, L"Version");
    ASSERT_TRUE(ie.SetText(L"11.0"));
    // The built-in items do not match the bare name: the version read from
    // the Internet Explorer key is the one listed.
    EXPECT_EQ(Detect("Browser_Software"),
              std::make_pair(1, Found{L"Internet Explorer=11.0", L"Windows Internet Explorer 8=8.0.7600"}));
    // An item that does match it puts the program's own version first.
    testing_support::ScratchDir dir(L"ie");
    const std::wstring path = dir / L"SystemInfoKeys.xml";
    ASSERT_TRUE(testing_support::WriteBytes(
        path, "<r><pt_software><Browser_Software><item Regkey=\"Internet Explorer\"/></Browser_Software>"
              "</pt_software></r>"));
    // One item lists both programs, so a Regkey may match in the middle of a display name. The
    // bare name now has 8.0 from its own entry, and the 11.0 from the Internet Explorer key does
    // not replace it.
    EXPECT_EQ(Detect("Browser_Software", path),
              std::make_pair(1, Found{L"Internet Explorer=8.0", L"Windows Internet Explorer 8=8.0.7600"}));
}

struct FileCase {
    const char* name;
    const char* xml;  // written as UTF-8; null for no file at all
    const char* category;
    // 1 if the category element was found, 0 if the file or the path to the element was not
    // usable.
    int result;
    Found found;
};

// Found by googletest through the type's namespace; failures then show the case name instead of
// the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// The base fixture is not parameterised, so the parameter comes in through WithParamInterface.
class SoftwareDetectionFileTest : public SoftwareDetectionTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SoftwareDetectionFileTest, TheFileDecidesWhatIsLookedFor) {
    Install({{L"Fraps 3.5", L"3.5"}, {L"Skype", L"7.0"}});
    // Stands for a working set reused between categories. It must not reach the result, and after
    // a 0 result the set must be empty too.
    workingSet[L"left over"] = L"from an earlier category";
    testing_support::ScratchDir dir(L"keys");
    const std::wstring path = dir / L"SystemInfoKeys.xml";
    if (GetParam().xml != nullptr) {
        ASSERT_TRUE(testing_support::WriteBytes(path, GetParam().xml));
    }
    // A marker that is neither null nor an array, so that any write to the target on failure
    // shows.
    Json::Value target = "untouched";
    const int result = machine::DetectSoftwareCategory(list, workingSet, path, GetParam().category, target);
    EXPECT_EQ(result, GetParam().result);
    if (result == 0) {
        EXPECT_EQ(target, Json::Value("untouched"));
    }
    // Runs the same case again with the working set the first call left, so a repeated call must
    // give the same answer.
    EXPECT_EQ(Detect(GetParam().category, path), std::make_pair(GetParam().result, GetParam().found));
    if (result == 0) {
        EXPECT_TRUE(workingSet.empty());
    }
}

// "Fraps 3.5" and "Skype" are installed for each case, so an empty list with result 1 means that
// the file asked for neither. In OnlyTheFirstCategoryElement the first Chat_Tools is empty and the
// second, which names Skype, is ignored. In ItemsOfAnyTagName the item without a Regkey matches
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, SoftwareDetectionFileTest,
    ::testing::Values(
        FileCase{"AnyRootName", "<Other><pt_software><Other_Software><item Regkey=\"Fraps\"/></Other_Software>"
                                "</pt_software></Other>",
                 "Other_Software", 1, {L"Fraps 3.5=3.5"}},
        FileCase{"ItemsOfAnyTagName", "<r><pt_software><Chat_Tools><x Regkey=\"skype\"/><item Name=\"n\"/>"
                                      "</Chat_Tools></pt_software></r>",
                 "Chat_Tools", 1, {L"Skype=7.0"}},
        FileCase{"OnlyTheFirstCategoryElement", "<r><pt_software><Chat_Tools/><Chat_Tools><item Regkey=\"Skype\"/>"
                                                "</Chat_Tools></pt_software></r>",
                 "Chat_Tools", 1, {}},
        FileCase{"PtSoftwareMustBeAChildOfTheRoot", "<r><a><pt_software><Chat_Tools><item Regkey=\"Skype\"/>"
                                                    "</Chat_Tools></pt_software></a></r>",
                 "Chat_Tools", 0, {}},
        FileCase{"CategoryMissing", "<r><pt_software><Other_Software/></pt_software></r>", "Chat_Tools", 0, {}},
        FileCase{"PtSoftwareMissing", "<r><pt_hardware/></r>", "Chat_Tools", 0, {}},
        FileCase{"NotWellFormed", "<r><pt_software><Chat_Tools><item Regkey=\"Skype\"></pt_software></r>",
                 "Chat_Tools", 0, {}},
        FileCase{"EmptyFile", "", "Chat_Tools", 0, {}},
        FileCase{"NoFile", nullptr, "Chat_Tools", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftwareDetectionTest, AFileUnderAFolderWithAChineseNameIsRead) {
    Install({{L"Fraps", L"3.5"}});
    testing_support::ScratchDir dir(L"软件");
    const std::wstring path = dir / L"SystemInfoKeys.xml";
    ASSERT_TRUE(testing_support::WriteBytes(
        path, "<r><pt_software><Other_Software><item Regkey=\"Fraps\"/></Other_Software></pt_software></r>"));
    EXPECT_EQ(Detect("Other_Software", path), std::make_pair(1, Found{L"Fraps=3.5"}));
}

// Install is not called and the fixture has removed the Internet Explorer version, so each
// category must come back found but empty. A category missing from the file would give 0 instead
// of 1.
TEST_F(SoftwareDetectionTest, EveryCategoryOfTheBuiltInFileIsThere) {
    ASSERT_EQ(machine::kSoftwareCategoryCount, 11u);
    for (const char* category : machine::kSoftwareCategories) {
        EXPECT_EQ(Detect(category), std::make_pair(1, Found{})) << category;
    }
}

}  // namespace
