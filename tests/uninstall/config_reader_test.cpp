/*
 * Writes small UTF-16 profile files into a scratch folder, has uninstall::ReadUninstallConfig fill
 * an UninstallConfig from them, and compares the return value and the stored fields with what is
 * expected. The parameterised table covers the three numbered lists and the way skip entries are
 * joined to the installation directory. Separate tests cover single values, long values and
 * oversized sections, where a list that cannot be read whole has to end up empty instead of
 * shortened. ParseTotalNum, which turns the text of a count into a number, is tested on its own at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "uninstall/config_reader.h"

namespace {

using testing_support::ScratchDir;

// Holds the keys the reader insists on plus the optional Gversion and website. It ends with a line
// break so that a case can append its list sections directly; without it the next section header
// would become part of the survey address.
const wchar_t kGoodGame[] =
    L"[game]\r\nchsName=测试游戏\r\nenName=TestGame\r\nGameid=1001\r\nGversion=1.2.3\r\nwebsite=https://example.com/\r\n"
    L"[survey]\r\nsurveytoken=tok\r\nsurveyurl=http://127.0.0.1:9/survey/\r\n";

// The lists are compared whatever `ok` says, so a failing case must also state what the
// configuration holds after the failure. In both failing rows that is three empty lists.
struct ConfigCase {
    const char* name;
    std::wstring ini;
    // Put in front of each skip entry with a backslash, and lower-cased for ASCII letters alone:
    // `D:\Games\Ä` with `Logs` gives `d:\games\Ä\logs`. A trailing backslash is kept, so `C:\G\`
    // with `Data` gives two separators in a row.
    const wchar_t* installDir;
    bool ok;
    std::vector<std::wstring> skipDirs;
    std::vector<std::wstring> skipFiles;
    // Expected exactly as written in the file: unlike skip entries, shortcuts get no directory in
    // front, no lower-casing and no normalising.
    std::vector<std::wstring> shortcuts;
};


class ReadUninstallConfigTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadUninstallConfigTest, ReadsAsTheProfileInterfaceSeesIt) {
    const ConfigCase& c = GetParam();
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(path, c.ini));
    UninstallConfig config;
    EXPECT_EQ(uninstall::ReadUninstallConfig(path, c.installDir, config), c.ok);
    EXPECT_EQ(config.skipDirs, c.skipDirs);
    EXPECT_EQ(config.skipFiles, c.skipFiles);
    EXPECT_EQ(config.shortcuts, c.shortcuts);
}

// Lists follow ascending keys below totalnum, not the order in the file: with totalnum=3 and the
// keys 2 and 0, entry 0 comes first, the absent 1 is passed over and 2 follows. In skip entries,
// separators are unified and leading dot segments dropped, so `./.\Deep/./x` becomes `deep\.\x`
// with the inner dot kept. Entries with a `..` segment, or with nothing left such as `.`, are
// discarded. In the last row [SkipDir] is well formed, yet its list stays empty because a required
// survey key is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadUninstallConfigTest,
    ::testing::Values(
        ConfigCase{"ListsFollowKeyOrderAndSkipMissingKeys",
                   std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=3\r\n2=Save\r\n0=Logs\r\n"
                                             L"[SkipFile]\r\ntotalnum=1\r\n0=Bin\\Launcher.EXE\r\n"
                                             L"[shortcut]\r\ntotalnum=2\r\n0=Play Game.lnk\r\n1=Readme.LNK\r\n",
                   L"D:\\Games\\Ä", true,
                   {L"d:\\games\\Ä\\logs", L"d:\\games\\Ä\\save"},
                   {L"d:\\games\\Ä\\bin\\launcher.exe"},
                   {L"Play Game.lnk", L"Readme.LNK"}},
        ConfigCase{"LeadingZeroKeyIsNeverRead",
                   std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=2\r\n00=A\r\n01=B\r\n1=C\r\n", L"C:\\G", true,
                   {L"c:\\g\\c"}, {}, {}},
        ConfigCase{"EmptyEntriesAreSkippedAndDuplicatesKept",
                   std::wstring(kGoodGame) + L"[SkipFile]\r\ntotalnum=4\r\n0=a.txt\r\n1=\r\n2=A.TXT\r\n3=b\r\n",
                   L"C:\\G", true, {}, {L"c:\\g\\a.txt", L"c:\\g\\a.txt", L"c:\\g\\b"}, {}},
        ConfigCase{"SkipEntriesTakeTheFormTheWalkBuilds",
                   std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=6\r\n0=Save/Sub\r\n1=Logs\\\r\n2=.\\Bin\r\n"
                                             L"3=Data\\\\Maps//\r\n4=\\Lead\r\n5=./.\\Deep/./x\r\n"
                                             L"[SkipFile]\r\ntotalnum=5\r\n0=Bin/../x.exe\r\n1=..\\outside.txt\r\n"
                                             L"2=.\r\n3=./a.txt\r\n4=\\\\\r\n",
                   L"C:\\G", true,
                   {L"c:\\g\\save\\sub", L"c:\\g\\logs", L"c:\\g\\bin", L"c:\\g\\data\\maps", L"c:\\g\\lead",
                    L"c:\\g\\deep\\.\\x"},
                   {L"c:\\g\\a.txt"},
                   {}},
        ConfigCase{"ShortcutsAreNotNormalised",
                   std::wstring(kGoodGame) + L"[shortcut]\r\ntotalnum=2\r\n0=./Tools//Play.lnk\r\n1=..\\x.lnk\r\n",
                   L"C:\\G", true, {}, {}, {L"./Tools//Play.lnk", L"..\\x.lnk"}},
        ConfigCase{"TrailingBackslashGivesTwoSeparators",
                   std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=1\r\n0=Data\r\n", L"C:\\G\\", true,
                   {L"c:\\g\\\\data"}, {}, {}},
        ConfigCase{"TotalnumParsingStopsAtTheFirstNonDigit",
                   std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=  +2abc\r\n0=A\r\n1=B\r\n2=C\r\n"
                                             L"[SkipFile]\r\ntotalnum=-5\r\n0=x\r\n"
                                             L"[shortcut]\r\ntotalnum=none\r\n0=y.lnk\r\n",
                   L"C:\\G", true, {L"c:\\g\\a", L"c:\\g\\b"}, {}, {}},
        ConfigCase{"HugeTotalnumReadsOnlyThePresentKeys",
                   std::wstring(kGoodGame) + L"[shortcut]\r\ntotalnum=99999999999\r\n7=a.lnk\r\n100000=b.lnk\r\n",
                   L"C:\\G", true, {}, {}, {L"a.lnk", L"b.lnk"}},
        ConfigCase{"MissingListSectionsGiveEmptyLists", kGoodGame, L"C:\\G", true, {}, {}, {}},
        ConfigCase{"EmptyRequiredValueFailsLikeAMissingKey",
                   L"[game]\r\nchsName=\r\nenName=E\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=u\r\n",
                   L"C:\\G", false, {}, {}, {}},
        ConfigCase{"MissingSurveyUrlFails",
                   L"[game]\r\nchsName=C\r\nenName=E\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\n"
                   L"[SkipDir]\r\ntotalnum=1\r\n0=A\r\n",
                   L"C:\\G", false, {}, {}, {}}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(ReadUninstallConfig, StoresValuesAndConvertsNarrowOnesToUtf8) {
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(path, kGoodGame));
    UninstallConfig config;
    ASSERT_TRUE(uninstall::ReadUninstallConfig(path, L"C:\\G", config));
    EXPECT_EQ(config.chsName, L"测试游戏");
    EXPECT_EQ(config.enName, L"TestGame");
    EXPECT_EQ(config.gameId, "1001");
    EXPECT_EQ(config.gameVersion, "1.2.3");
    EXPECT_EQ(config.website, L"https://example.com/");
    EXPECT_EQ(config.surveyToken, "tok");
    EXPECT_EQ(config.surveyUrl, "http://127.0.0.1:9/survey/");
}

// Section and key names differ in letter case from those in kGoodGame, as the profile lookup
// ignores case. The absent Gversion and website yield empty strings without making the call fail.
TEST(ReadUninstallConfig, OptionalKeysMayBeMissing) {
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(
        path, L"[GAME]\r\nCHSNAME=C\r\nenname=E\r\nGameid=1\r\n[Survey]\r\nSurveyToken=t\r\nsurveyurl=u\r\n"));
    UninstallConfig config;
    ASSERT_TRUE(uninstall::ReadUninstallConfig(path, L"C:\\G", config));
    EXPECT_EQ(config.chsName, L"C");
    EXPECT_EQ(config.gameVersion, "");
    EXPECT_EQ(config.website, L"");
}

// Around every size the reader's buffer passes through as it grows.
TEST(ReadUninstallConfig, ValuesAreReadWholeWhateverTheirLength) {
    // The lengths step across 260 and 1040, which is four times 260, one character at a time.
    // 70000 no longer fits in 16 bits, so a length kept in a 16-bit field would wrap to 4464.
    for (size_t length : {size_t{258}, size_t{259}, size_t{260}, size_t{261}, size_t{300}, size_t{1039}, size_t{1040},
                          size_t{5000}, size_t{70000}}) {
        ScratchDir dir(L"cfg");
        const std::wstring path = dir / L"installedFileList.txt";
        const std::wstring longName(length, L'长');
        // Takes the same length through the list path that longName takes through the single-value
        // path. It is lower case already, so the expected entry differs from it by the directory
        // prefix alone.
        const std::wstring skipped = std::wstring(length, L'd');
        ASSERT_TRUE(testing_support::WriteUtf16File(
            path, L"[game]\r\nchsName=" + longName +
                      L"\r\nenName=E\r\nGameid=1\r\n[survey]\r\nsurveytoken=t\r\nsurveyurl=u\r\n"
                      L"[SkipFile]\r\ntotalnum=1\r\n0=" + skipped + L"\r\n"));
        UninstallConfig config;
        ASSERT_TRUE(uninstall::ReadUninstallConfig(path, L"C:\\G", config)) << length;
        EXPECT_EQ(config.chsName, longName) << length;
        EXPECT_EQ(config.skipFiles, std::vector<std::wstring>{L"c:\\g\\" + skipped}) << length;
    }
}

// A skip value cut short would protect nothing: the configuration is not
// taken at all.
TEST(ReadUninstallConfig, SkipValueTooLongToReadWholeMakesTheConfigurationUnreadable) {
    // A value of exactly kMaxKeyListChars characters already counts as too long. The list must
    // stay empty, not hold an entry with its end missing.
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(
        path, std::wstring(kGoodGame) + L"[SkipDir]\r\ntotalnum=1\r\n0=" +
                  std::wstring(uninstall::kMaxKeyListChars, L'x') + L"\r\n"));
    UninstallConfig config;
    EXPECT_FALSE(uninstall::ReadUninstallConfig(path, L"C:\\G", config));
    EXPECT_TRUE(config.skipDirs.empty());
}

// Fields are stored one by one as they are read, so a false result can leave a partly filled
// configuration. The file has chsName and enName but no Gameid; the website it does contain is not
// reached.
TEST(ReadUninstallConfig, ValuesBeforeTheFailingKeyStay) {
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(path, L"[game]\r\nchsName=C\r\nenName=E\r\nwebsite=w\r\n"));
    UninstallConfig config;
    EXPECT_FALSE(uninstall::ReadUninstallConfig(path, L"C:\\G", config));
    EXPECT_EQ(config.chsName, L"C");
    EXPECT_EQ(config.enName, L"E");
    EXPECT_EQ(config.website, L"");  // read after the failing Gameid
}

// A section of `keys` list keys "0", "1", ... whose values are "f<key>".
std::wstring ListSection(const wchar_t* section, int keys) {
    std::wstring text = L"[" + std::wstring(section) + L"]\r\ntotalnum=" + std::to_wstring(keys) + L"\r\n";
    for (int i = 0; i < keys; ++i) text += std::to_wstring(i) + L"=f" + std::to_wstring(i) + L"\r\n";
    return text;
}

// Key names with their terminators: "0" to "9" take 2 characters each, and so on.
int KeysFillingMoreThan(unsigned characters) {
    // Adds up name lengths until the sum exceeds the limit. For a limit of 4, the keys 0, 1 and 2
    // bring the sum to 2, 4 and 6, and since 4 is not yet more than 4 the result is 3. The
    // section's totalnum key comes on top and just adds to the excess.
    unsigned used = 0;
    int keys = 0;
    while (used <= characters) used += static_cast<unsigned>(std::to_wstring(keys++).size()) + 1;
    return keys;
}

// The 1500 key names with their terminators take 20 + 270 + 3600 + 2500 = 6390 characters, yet
// remain few enough to be read whole. Checking the size, the first and the last entry shows that
// nothing was lost at either end.
TEST(ReadUninstallConfig, ListsLongerThanTheFirstBufferAreReadWhole) {
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    ASSERT_TRUE(testing_support::WriteUtf16File(path, std::wstring(kGoodGame) + ListSection(L"SkipFile", 1500)));
    UninstallConfig config;
    ASSERT_TRUE(uninstall::ReadUninstallConfig(path, L"C:\\G", config));
    // Has to end the test on failure, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(config.skipFiles.size(), 1500u);
    EXPECT_EQ(config.skipFiles.front(), L"c:\\g\\f0");
    EXPECT_EQ(config.skipFiles.back(), L"c:\\g\\f1499");
}

struct UnreadableListCase {
    const char* name;
    // The section that gets too many keys; the other two list sections are absent from the file,
    // so they are expected to be empty in each case.
    const wchar_t* hugeSection;
    bool ok;  // the configuration still counts as read
};

class UnreadableListTest : public ::testing::TestWithParam<UnreadableListCase> {};

// More key names than the profile interface hands back whole: a skip list
// read in part would protect only part of what the installer listed.
TEST_P(UnreadableListTest, SkipListsThatCannotBeReadWholeMakeTheConfigurationUnreadable) {
    ScratchDir dir(L"cfg");
    const std::wstring path = dir / L"installedFileList.txt";
    const int keys = KeysFillingMoreThan(uninstall::kMaxKeyListChars);
    ASSERT_TRUE(testing_support::WriteUtf16File(
        path, std::wstring(kGoodGame) + ListSection(GetParam().hugeSection, keys)));
    UninstallConfig config;
    // The result depends on which list is too large. A skip list that cannot be read whole fails
    // the call, while oversized shortcuts are given up and the call still succeeds with an empty
    // shortcut list.
    EXPECT_EQ(uninstall::ReadUninstallConfig(path, L"C:\\G", config), GetParam().ok);
    EXPECT_TRUE(config.skipDirs.empty());
    EXPECT_TRUE(config.skipFiles.empty());
    EXPECT_TRUE(config.shortcuts.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableListTest,
                         ::testing::Values(UnreadableListCase{"SkipFile", L"SkipFile", false},
                                           UnreadableListCase{"SkipDir", L"SkipDir", false},
                                           UnreadableListCase{"ShortcutsAreLeftInstead", L"shortcut", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadUninstallConfig, MissingFileFails) {
    UninstallConfig config;
    EXPECT_FALSE(uninstall::ReadUninstallConfig(L"C:\\no\\such\\installedFileList.txt", L"C:\\G", config));
}

// Leading blanks and a single sign are accepted, then digits up to the first other character. In
// `--1` the second sign ends the number before any digit, giving 0. 99999999999 is capped at
// 2147483647, the largest signed 32-bit value, instead of wrapping.
TEST(ParseTotalNum, FollowsTheDecimalPrefixRule) {
    struct Case {
        const wchar_t* text;
        long long value;
    } cases[] = {{L"3", 3}, {L" \t7", 7}, {L"-2", -2}, {L"+4x", 4}, {L"x4", 0}, {L"", 0},
                 {L"--1", 0}, {L"99999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(uninstall::ParseTotalNum(c.text), c.value) << c.text;
}

}  // namespace
