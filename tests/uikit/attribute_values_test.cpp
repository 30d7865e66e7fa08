// Attribute values of the layout vocabulary: colours, rectangles, image
// attributes, and the family name read from a font file.
#include <gtest/gtest.h>

#include "tests/uikit/skin_fixture.h"
#include "uikit/attribute_values.h"
#include "uikit/font_name.h"
#include "uikit/image_spec.h"

namespace {

struct ColorCase {
    const wchar_t* text;
    DWORD argb;
};

TEST(AttributeValues, ColoursAreAlphaFirst) {
    const ColorCase cases[] = {
        {L"#FF1f1f1f", 0xFF1F1F1Fu}, {L"0x00444444", 0x00444444u}, {L"#ff636362", 0xFF636362u},
        {L"0X80FF0000", 0x80FF0000u}, {L"#123456", 0xFF123456u},     {L"", 0xFF000000u},
    };
    for (const auto& c : cases) EXPECT_EQ(uikit::ParseColor(c.text), c.argb) << c.text;
    EXPECT_EQ(uikit::ToColorRef(0x00444444u), RGB(0x44, 0x44, 0x44));
}

TEST(AttributeValues, RectanglesAndSizes) {
    EXPECT_EQ(uikit::ParseRect(L"30,30,770,110"), (RECT{30, 30, 770, 110}));
    EXPECT_EQ(uikit::ParseRect(L"65,20,0,0"), (RECT{65, 20, 0, 0}));
    EXPECT_EQ(uikit::ParseRect(L"6"), (RECT{6, 0, 0, 0}));
    EXPECT_EQ(uikit::ParseRect(L"junk"), (RECT{0, 0, 0, 0}));
    const SIZE size = uikit::ParseSize(L"800,495");
    EXPECT_EQ(size.cx, 800);
    EXPECT_EQ(size.cy, 495);
    EXPECT_TRUE(uikit::ParseBool(L"TRUE"));
    EXPECT_FALSE(uikit::ParseBool(L"false", true));
    EXPECT_TRUE(uikit::ParseBool(L"maybe", true));
}

TEST(ImageSpec, KeyValueTextGivesEveryPart) {
    const auto spec = uikit::ParseImageSpec(
        L"file='image\\scrollbar.png' source='0,48,16,64' dest='0,4,14,18' corner='5,5,5,5' xtiled='true'");
    EXPECT_EQ(spec.file, L"image\\scrollbar.png");
    EXPECT_TRUE(spec.hasSource);
    EXPECT_EQ(spec.source, (RECT{0, 48, 16, 64}));
    EXPECT_TRUE(spec.hasDest);
    EXPECT_EQ(spec.dest, (RECT{0, 4, 14, 18}));
    EXPECT_EQ(spec.corner, (RECT{5, 5, 5, 5}));
    EXPECT_TRUE(spec.xtiled);
    EXPECT_FALSE(spec.ytiled);
}

TEST(ImageSpec, BareTextIsTheFileName) {
    const auto spec = uikit::ParseImageSpec(L"image\\UninstallBK.png");
    EXPECT_EQ(spec.file, L"image\\UninstallBK.png");
    EXPECT_FALSE(spec.hasSource);
    EXPECT_FALSE(spec.hasDest);
}

TEST(ImageSpec, UnclosedQuoteKeepsWhatCameBefore) {
    const auto spec = uikit::ParseImageSpec(L"file='a.png' source='0,0,1");
    EXPECT_EQ(spec.file, L"a.png");
    EXPECT_FALSE(spec.hasSource);
}

TEST(FontName, FamilyOfTheEmbeddedFont) {
    const std::string font = uikit_test::ReadWholeFile(UIKIT_TEST_FONT_FILE);
    ASSERT_FALSE(font.empty());
    const std::wstring family = uikit::FontFamilyName(font.data(), font.size());
    EXPECT_FALSE(family.empty());
    EXPECT_EQ(uikit::FontFamilyName("not a font", 10), L"");
    EXPECT_EQ(uikit::FontFamilyName(font.data(), 40), L"");
}

}  // namespace
