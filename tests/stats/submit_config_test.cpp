/*
 * Checks how one section of a server list file becomes three lists: submit URLs, input keywords
 * and submit keywords. The fixture tests write ini text to a scratch folder, read it back through
 * ReadSubmitSection and compare the result as narrow strings. Later tests take other inputs: a
 * plain string for the splitter, the built-in list passed as a file path, and the program's own
 * folder, from which the default list path is made.
 */
#include "stats/submit_config.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"

namespace {

using testing_support::ScratchDir;
using Words = std::vector<std::string>;

class SubmitConfigTest : public ::testing::Test {
protected:
    // Each call uses the same file name, so a later text replaces the earlier one; a test that
    // needs two sections at once must put both in one text. A failed write is reported but does
    // not stop the test.
    std::wstring Write(const std::wstring& text) {
        const std::wstring path = dir / L"Serverlist.ini";
        EXPECT_TRUE(testing_support::WriteUtf16File(path, text));
        return path;
    }
    Words Urls(const std::wstring& text, const wchar_t* section = L"S") {
        return stats::ReadSubmitSection(Write(text), section).urls;
    }

    ScratchDir dir{L"cfg"};
};

TEST_F(SubmitConfigTest, NumberedUrlsFollowTheFirstInOrder) {
    // The keys stand in the file as 2, none, 1, so the result shows that the number sets the order
    // and not the position. The extra parentheses keep the macro from splitting its arguments at
    // the commas inside the braces.
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl2=c\r\nSubmitUrl=a\r\nSubmitUrl1=b\r\n"), (Words{"a", "b", "c"}));
}

TEST_F(SubmitConfigTest, TheListEndsAtTheFirstGap) {
    // SubmitUrl3 is absent, so SubmitUrl4 is not reached; in the second text the gap is already at
    // 1 and only the unnumbered URL is left.
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=a\r\nSubmitUrl1=b\r\nSubmitUrl2=c\r\nSubmitUrl4=e\r\n"),
              (Words{"a", "b", "c"}));
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=a\r\nSubmitUrl2=c\r\n"), (Words{"a"}));
}

TEST_F(SubmitConfigTest, AnEmptyNumberedUrlEndsTheList) {
    // A key with an empty value counts as a gap: SubmitUrl2 is set but stays unread.
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=a\r\nSubmitUrl1=\r\nSubmitUrl2=c\r\n"), (Words{"a"}));
}

// The unnumbered key must be there for a list to start, and a key in another section does not
// stand in for it.
TEST_F(SubmitConfigTest, WithoutSubmitUrlTheListIsEmpty) {
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl1=b\r\n"), Words{});
    EXPECT_EQ(Urls(L"[Other]\r\nSubmitUrl=a\r\n"), Words{});
}

// The hash makes it a different key, which neither replaces the plain SubmitUrl nor takes its
// place when that is missing.
TEST_F(SubmitConfigTest, AHashedKeyIsNeverUsed) {
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=a\r\n#SubmitUrl=b\r\n"), (Words{"a"}));
    EXPECT_EQ(Urls(L"[S]\r\n#SubmitUrl=b\r\n"), Words{});
}

TEST_F(SubmitConfigTest, SectionAndKeyNamesIgnoreLetterCase) {
    EXPECT_EQ(Urls(L"[s]\r\nsubmiturl=a\r\nSUBMITURL1=b\r\n", L"S"), (Words{"a", "b"}));
}

TEST_F(SubmitConfigTest, TenAndMoreNumberedUrlsAreRead) {
    std::wstring text = L"[S]\r\nSubmitUrl=u\r\n";
    for (int n = 1; n <= 12; ++n) text += L"SubmitUrl" + std::to_wstring(n) + L"=u\r\n";
    // The unnumbered key plus 1 to 12 make 13, so suffixes of two digits are covered as well.
    EXPECT_EQ(Urls(text).size(), 13u);
}

// The file holds wide text but the URLs come back in GBK, where U+4E2D becomes the two bytes D6
// D0.
TEST_F(SubmitConfigTest, UrlsAreCutTo259CharactersAndGivenAsGbk) {
    const std::wstring longUrl(300, L'x');
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=" + longUrl + L"\r\n"), (Words{std::string(259, 'x')}));
    EXPECT_EQ(Urls(L"[S]\r\nSubmitUrl=http://h/\u4e2d\r\n"), (Words{"http://h/\xD6\xD0"}));
}

// Splitting the first list at each semicolon would give empty words before, between and after the
// two names. The section has no SubmitUrl, which leaves the URLs empty without affecting the
// keywords.
TEST_F(SubmitConfigTest, KeywordsDropEmptyWordsFromLeadingDoubledAndTrailingSeparators) {
    const stats::SubmitSection section = stats::ReadSubmitSection(
        Write(L"[S]\r\nInputDataKeyWord=;DVersion;;GameID;\r\nSubmitDataKeyWord=MachId;Mac;OS\r\n"), L"S");
    EXPECT_EQ(section.inputKeywords, (Words{"DVersion", "GameID"}));
    EXPECT_EQ(section.submitKeywords, (Words{"MachId", "Mac", "OS"}));
    EXPECT_EQ(section.urls, Words{});
}

TEST_F(SubmitConfigTest, ALongerSubmitListIsReadWholeAndBothAreCutAt255) {
    std::wstring longList;
    // Ten words of 6 characters and twenty of 7, separators included, make 200, which is below the
    // cut at 255. The input list beside it is one character long, so its length must not limit the
    // submit list.
    for (int i = 0; i < 30; ++i) longList += L"Word" + std::to_wstring(i) + L";";  // 200+ characters
    stats::SubmitSection section = stats::ReadSubmitSection(
        Write(L"[S]\r\nInputDataKeyWord=A\r\nSubmitDataKeyWord=" + longList + L"\r\n"), L"S");
    EXPECT_EQ(section.inputKeywords, Words{"A"});
    EXPECT_EQ(section.submitKeywords.size(), 30u);

    section = stats::ReadSubmitSection(Write(L"[S]\r\nInputDataKeyWord=" + std::wstring(300, L'k') + L"\r\n"), L"S");
    EXPECT_EQ(section.inputKeywords, Words{std::string(255, 'k')});
    EXPECT_EQ(section.submitKeywords, Words{});
}

TEST_F(SubmitConfigTest, MissingFileOrKeysGiveEmptyLists) {
    const stats::SubmitSection absent = stats::ReadSubmitSection(dir / L"absent.ini", L"S");
    EXPECT_EQ(absent.urls, Words{});
    EXPECT_EQ(absent.inputKeywords, Words{});
    EXPECT_EQ(absent.submitKeywords, Words{});
    const stats::SubmitSection otherSection =
        stats::ReadSubmitSection(Write(L"[T]\r\nSubmitUrl=a\r\nInputDataKeyWord=A\r\nSubmitDataKeyWord=B\r\n"), L"S");
    EXPECT_EQ(otherSection.urls, Words{});
    EXPECT_EQ(otherSection.inputKeywords, Words{});
    EXPECT_EQ(otherSection.submitKeywords, Words{});
}

TEST_F(SubmitConfigTest, TheThreeListsComeFromTheSectionAskedFor) {
    // Both sections are in one file and T, the later one, is read first; a reader that stopped at
    // the first matching key would return the values of S.
    const std::wstring path = Write(
        L"[S]\r\nSubmitUrl=s\r\nInputDataKeyWord=SIn\r\nSubmitDataKeyWord=SOut\r\n"
        L"[T]\r\nSubmitUrl=t\r\nSubmitUrl1=t1\r\nInputDataKeyWord=TIn;TIn2\r\nSubmitDataKeyWord=TOut\r\n");
    const stats::SubmitSection t = stats::ReadSubmitSection(path, L"T");
    EXPECT_EQ(t.urls, (Words{"t", "t1"}));
    EXPECT_EQ(t.inputKeywords, (Words{"TIn", "TIn2"}));
    EXPECT_EQ(t.submitKeywords, Words{"TOut"});
    const stats::SubmitSection s = stats::ReadSubmitSection(path, L"S");
    EXPECT_EQ(s.urls, Words{"s"});
    EXPECT_EQ(s.inputKeywords, Words{"SIn"});
    EXPECT_EQ(s.submitKeywords, Words{"SOut"});
}

TEST(SplitKeywordsTest, OnlySeparators) {
    EXPECT_EQ(stats::SplitKeywords(";;;"), Words{});
    EXPECT_EQ(stats::SplitKeywords(""), Words{});
    EXPECT_EQ(stats::SplitKeywords("a"), Words{"a"});
}

TEST(BuiltInServerListTest, TheHashedEventListUrlIsNotPartOfTheList) {
    const Words urls =
        stats::ReadSubmitSection(base::FromUtf8(UNINST_BUILT_IN_SERVERLIST), L"SubmitEventDownloadSeveral").urls;
    // An assertion, because the lines below index the first element. The search from position 0 is
    // a prefix test.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].rfind("http://", 0), 0u);
    EXPECT_NE(urls[0].find("/launchersubmit/eventListSubmit"), std::string::npos);
    EXPECT_NE(urls[0].find(UNINST_STATS_IPV4), std::string::npos);

    const stats::SubmitSection inst =
        stats::ReadSubmitSection(base::FromUtf8(UNINST_BUILT_IN_SERVERLIST), L"SubmitEventInst");
    EXPECT_EQ(inst.inputKeywords, (Words{"DVersion", "GameID", "GVersion", "AppVersion"}));
    EXPECT_EQ(inst.submitKeywords, (Words{"MachId", "Mac", "OS"}));
}

TEST(ProgramDirectoryTest, IsTheFolderOfTheRunningProgramWithATrailingBackslash) {
    const auto directory = stats::ProgramDirectory();
    ASSERT_TRUE(directory.has_value());
    const std::wstring self = testing_support::SelfPath();
    // The expected value keeps the last backslash, since the file name is appended to the folder
    // without a separator.
    EXPECT_EQ(*directory, self.substr(0, self.rfind(L'\\') + 1));
}

TEST(ResolveServerListPathTest, AnEmptyPathBecomesTheProgramDirectoryFile) {
    std::wstring path;
    // The argument is both input and output: the path is filled in even when the result is false,
    // which only says that no such file exists.
    EXPECT_FALSE(stats::ResolveServerListPath(path));  // none beside the test program
    EXPECT_EQ(path, *stats::ProgramDirectory() + L"Serverlist.ini");
}

TEST(ResolveServerListPathTest, ASetPathIsKeptAndTestedForExistence) {
    ScratchDir dir(L"cfg");
    std::wstring path = dir / L"my.ini";
    EXPECT_FALSE(stats::ResolveServerListPath(path));
    EXPECT_EQ(path, dir / L"my.ini");
    // Existence alone changes the answer here; the path stays the one the caller set.
    ASSERT_TRUE(testing_support::WriteBytes(path, "[S]\r\n"));
    EXPECT_TRUE(stats::ResolveServerListPath(path));
}

}  // namespace
