#include <gtest/gtest.h>

#include "base/text.h"

namespace {

TEST(TextConversion, EmptyInputGivesEmptyOutput) {
    EXPECT_EQ(base::ToUtf8(L""), "");
    EXPECT_EQ(base::FromUtf8(""), L"");
    EXPECT_EQ(base::ToGbk(L""), "");
    EXPECT_EQ(base::FromGbk(""), L"");
}

TEST(TextConversion, Utf8RoundTripKeepsChineseAndAstralCharacters) {
    const std::wstring text = L"卸载程序 A\U0001F600";
    EXPECT_EQ(base::ToUtf8(text), "\xE5\x8D\xB8\xE8\xBD\xBD\xE7\xA8\x8B\xE5\xBA\x8F A\xF0\x9F\x98\x80");
    EXPECT_EQ(base::FromUtf8(base::ToUtf8(text)), text);
}

TEST(TextConversion, GbkIsCodePage936WhateverTheAnsiCodePage) {
    EXPECT_EQ(base::ToGbk(L"卸载"), "\xD0\xB6\xD4\xD8");
    EXPECT_EQ(base::FromGbk("\xD0\xB6\xD4\xD8"), L"卸载");
}

TEST(LowerAsciiLetters, ChangesOnlyAToZ) {
    struct Case {
        const wchar_t* input;
        const wchar_t* expected;
    } cases[] = {
        {L"D:\\Games\\Ä\\Bin\\Launcher.EXE", L"d:\\games\\Ä\\bin\\launcher.exe"},
        {L"ÀÉÎ@[`{", L"ÀÉÎ@[`{"},
        {L"AZaz09", L"azaz09"},
    };
    for (const Case& c : cases) EXPECT_EQ(base::LowerAsciiLetters(std::wstring_view(c.input)), c.expected) << c.input;
}

TEST(DirectoryOf, CutsAtTheLastSeparatorOfEitherKind) {
    EXPECT_EQ(base::DirectoryOf(L"C:\\a b\\uninst.exe"), L"C:\\a b");
    EXPECT_EQ(base::DirectoryOf(L"C:\\a\\b/uninst.exe"), L"C:\\a\\b");
    EXPECT_EQ(base::DirectoryOf(L"uninst.exe"), L"");
}

}  // namespace
