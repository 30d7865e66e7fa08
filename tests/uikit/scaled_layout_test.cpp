// The kit at 96, 144 and 192 dpi without a window: every rectangle of a
// small layout in proportion, fonts at the scale, and the image set each
// scale takes (with the fallbacks when a set lacks an image).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/unique_handle.h"
#include "tests/uikit/skin_fixture.h"
#include "uikit/container.h"
#include "uikit/dialog_builder.h"
#include "uikit/dpi_scale.h"
#include "uikit/label.h"
#include "uikit/resources.h"
#include "uikit/zip_archive.h"

namespace {

using uikit::CControlUI;
using uikit::CPaintManagerUI;

// Insets, paddings, fixed and shared sizes, a floating child and a font.
const char kSmallLayout[] =
    "<Window><Font name='Tahoma' size='14' default='true'/>"
    "<VerticalLayout name='root' inset='30,10,30,10'>"
    "  <HorizontalLayout name='row' height='35' padding='0,5,0,0'>"
    "    <Button name='min' width='35' height='35'/><Control name='gap' width='10'/>"
    "    <Button name='close' width='35' height='35'/><Control name='rest'/>"
    "  </HorizontalLayout>"
    "  <Label name='title' height='41' padding='7,3,0,0' font='0' text='x'/>"
    "  <Control name='fill'/>"
    "  <Control name='float' float='true' pos='101,53,203,97'/>"
    "</VerticalLayout></Window>";

// Each name here must also be a key of kAt96, because the test reads the map with at(), which
// throws on a missing key.
const wchar_t* const kNames[] = {L"root", L"row", L"min", L"gap", L"close", L"rest", L"title", L"fill", L"float"};

// The layout-unit rectangles at 100 % in a 300 x 200 area.
const std::map<std::wstring, RECT> kAt96 = {
    {L"root", {0, 0, 300, 200}},   {L"row", {30, 15, 270, 50}},     {L"min", {30, 15, 65, 50}},
    {L"gap", {65, 15, 75, 50}},    {L"close", {75, 15, 110, 50}},   {L"rest", {110, 15, 270, 50}},
    {L"title", {37, 53, 270, 94}}, {L"fill", {30, 94, 270, 190}},   {L"float", {101, 53, 203, 97}},
};

// A laid-out tree without a window. The dpi is set before the text is built, so the fonts and the
// tree are made at that scale from the start.
struct Scaled {
    CPaintManagerUI manager;
    explicit Scaled(int dpi) {
        manager.SetDpi(dpi);
        uikit::CDialogBuilder builder;
        EXPECT_TRUE(manager.AttachDialog(builder.CreateFromText(kSmallLayout, nullptr, &manager)));
        // The area is given in layout units whatever the dpi: the root keeps 300 x 200 as its
        // layout place, while its device place at 144 dpi is 450 x 300.
        manager.GetRoot()->SetPos(RECT{0, 0, 300, 200});
    }
    CControlUI& Find(const wchar_t* name) {
        CControlUI* control = manager.FindControl(name);
        EXPECT_NE(control, nullptr);
        return *control;
    }
};

// Multiplies before it divides, so integer division drops only the final fraction: 35 at 144 dpi
// is 35 * 144 / 96 = 52. Dividing 144 by 96 first would give 1 and lose the scale.
RECT Times(const RECT& r, int numerator, int denominator) {
    return RECT{r.left * numerator / denominator, r.top * numerator / denominator, r.right * numerator / denominator,
                r.bottom * numerator / denominator};
}

// Compares both views of each control: the layout rectangle must not change with the dpi, and the
// device one must be that rectangle scaled edge by edge. The table follows from the text: the
// title starts at 30 + 7 = 37 across and 50 + 3 = 53 down, ends at 53 + 41 = 94, and the fill
// control takes the rest down to 190.
TEST(ScaledLayout, EveryRectangleIsTheLayoutOnesInProportionToThePixel) {
    for (int dpi : {96, 144, 192}) {
        Scaled scaled(dpi);
        for (const wchar_t* name : kNames) {
            CControlUI& control = scaled.Find(name);
            const RECT& layout = kAt96.at(name);
            EXPECT_EQ(control.GetLayoutPos(), layout) << dpi << " dpi";
            EXPECT_EQ(control.GetPos(), Times(layout, dpi, 96)) << dpi << " dpi";
        }
    }
}

// Edges are scaled and rounded, not widths. The right edge of "min" is 65 * 1.5 = 97.5, so 97, and
// "gap" starts from the same 65 and the same 97. The two buttons of width 35 therefore come out 52
// and 53 pixels wide, but no pixel is left between neighbours.
TEST(ScaledLayout, OddSizesAtOneAndAHalfRoundDownWithoutGaps) {
    Scaled scaled(144);
    EXPECT_EQ(scaled.Find(L"min").GetPos(), (RECT{45, 22, 97, 75}));
    EXPECT_EQ(scaled.Find(L"gap").GetPos(), (RECT{97, 22, 112, 75}));
    EXPECT_EQ(scaled.Find(L"close").GetPos(), (RECT{112, 22, 165, 75}));
    EXPECT_EQ(scaled.Find(L"min").GetPos().right, scaled.Find(L"gap").GetPos().left);
}

// The points are device pixels. At 144 dpi (200, 110) lies in both the title and the floating
// control, and the floating one must win. The point (100, 250) is layout (50, 125) at 192 dpi,
// inside "fill", but at 96 dpi it is below the 200 high root and finds nothing.
TEST(ScaledLayout, PointsFindTheControlAtTheScaledPlace) {
    const struct {
        int dpi;
        POINT point;
        const wchar_t* expected;
    } cases[] = {
        {96, {40, 20}, L"min"},     {144, {60, 30}, L"min"},    {192, {80, 40}, L"min"},
        {144, {100, 30}, L"gap"},   {192, {170, 60}, L"close"}, {144, {200, 110}, L"float"},
        {192, {100, 250}, L"fill"}, {96, {100, 250}, nullptr},
    };
    for (const auto& c : cases) {
        Scaled scaled(c.dpi);
        CControlUI* found = scaled.manager.GetRoot()->FindControlAt(c.point);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr) << c.dpi << " dpi";
        } else {
            // ASSERT leaves the test here on null, so the name is not read through a null pointer.
            ASSERT_NE(found, nullptr) << c.dpi << " dpi";
            EXPECT_EQ(found->GetName(), c.expected) << c.dpi << " dpi";
        }
    }
}

// GDI takes a negative height as the character height without internal leading. Size 14 becomes
// -14, -21 and -28 at the three scales.
TEST(ScaledLayout, FontsAreMadeAtTheScale) {
    for (int dpi : {96, 144, 192}) {
        Scaled scaled(dpi);
        LOGFONTW font = {};
        ASSERT_NE(::GetObjectW(scaled.manager.GetFont(0), sizeof(font), &font), 0);
        EXPECT_EQ(font.lfHeight, -14 * dpi / 96) << dpi << " dpi";
    }
}

// The dpi changes after the tree was laid out, so the area is set again before the places are
// read. The title's layout rectangle (37, 53, 270, 94) doubles to the expected one, and font 0
// must be a new font at the new height under the same id.
TEST(ScaledLayout, ChangingTheDpiRemakesFontsAndTheLayoutsDevicePlaces) {
    Scaled scaled(96);
    scaled.manager.SetDpi(192);
    scaled.manager.GetRoot()->SetPos(RECT{0, 0, 300, 200});
    EXPECT_EQ(scaled.Find(L"title").GetPos(), (RECT{74, 106, 540, 188}));
    LOGFONTW font = {};
    ASSERT_NE(::GetObjectW(scaled.manager.GetFont(0), sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -28);
}

// The values are set before the dpi, so the getters must give scaled values whichever comes first.
// Fractions are dropped: 495 * 1.5 = 742.5 gives 742, and the corner's 5 * 1.5 = 7.5 gives 7.
TEST(ScaledLayout, WindowLimitsAndCaptionAreReadAtTheScale) {
    CPaintManagerUI manager;
    manager.SetCaptionRect(RECT{0, 0, 0, 110});
    manager.SetInitSize(SIZE{800, 495});
    manager.SetMinInfo(SIZE{800, 495});
    manager.SetMaxInfo(SIZE{800, 495});
    manager.SetRoundCorner(SIZE{5, 5});
    manager.SetDpi(144);
    EXPECT_EQ(manager.GetCaptionRect(), (RECT{0, 0, 0, 165}));
    EXPECT_EQ(manager.GetInitSize().cx, 1200);
    EXPECT_EQ(manager.GetInitSize().cy, 742);
    EXPECT_EQ(manager.GetMinInfo().cy, 742);
    EXPECT_EQ(manager.GetMaxInfo().cx, 1200);
    EXPECT_EQ(manager.GetRoundCorner().cx, 7);
}

// A stored zip of the given entries (enough for the kit's reader).
uint32_t Crc32(const std::string& data) {
    // The register starts as all ones and is inverted at the end, as the zip format's checksum
    // requires.
    uint32_t crc = 0xFFFFFFFFu;
    // The bytes are taken as unsigned: a negative char would be sign-extended and disturb the
    // upper bits of the register.
    for (unsigned char byte : data) {
        crc ^= byte;
        // The subtraction makes a mask: all ones when the lowest bit is set, zero otherwise. The
        // constant is thus mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip numbers are little-endian, so the low byte goes first: 0x4b50 is written as 50 4b.
void Put16(std::string& out, uint32_t v) { out.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); }
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Local headers with their data go straight into the zip while the matching directory records
// gather in a second string, which is appended after the last entry. The map gives each name once,
// in sorted order.
std::string StoredZip(const std::map<std::string, std::string>& entries) {
    std::string zip, directory;
    for (const auto& [name, data] : entries) {
        // Taken before the local header is written, because the directory record must point at the
        // start of that header.
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        const uint32_t crc = Crc32(data);
        // The run of fields that a local header and a directory record share. Writing both through
        // one lambda keeps them equal. The size appears twice, packed and unpacked, and the two
        // agree because the data is stored as it is.
        auto common = [&](std::string& out) {
            Put16(out, 20);  // version needed
            Put16(out, 0);   // flags
            Put16(out, 0);   // stored
            Put32(out, 0);   // time and date
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(data.size()));
            Put32(out, static_cast<uint32_t>(data.size()));
            Put16(out, static_cast<uint32_t>(name.size()));
            Put16(out, 0);  // extra
        };
        Put32(zip, 0x04034b50);
        common(zip);
        zip += name + data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20);  // made by
        common(directory);
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += name;
    }
    // Read before the directory is appended; afterwards the size would be the directory's end, not
    // its start.
    const uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The entry count is written twice: for this disk and for the whole archive, which are the
    // same in a zip of one part.
    Put16(zip, static_cast<uint32_t>(entries.size()));
    Put16(zip, static_cast<uint32_t>(entries.size()));
    Put32(zip, static_cast<uint32_t>(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

// A missing image becomes the size -1 x -1, which no real image has, so a table row can expect
// "none" like any other size.
SIZE SizeOf(const uikit::DecodedImage* image) {
    return image != nullptr ? SIZE{image->Width(), image->Height()} : SIZE{-1, -1};
}

class ImageSetChoice : public ::testing::Test {
protected:
    // The resource archive is shared by the whole program, so a test that replaced it must not
    // leave its own archive to the next one.
    void TearDown() override { uikit_test::UseShippedSkin(); }
};

// The sizes for the scales in between are rounded down: at 120 dpi 14 x 42 times 1.25 is 17.5 x
// 52.5, so 17 x 52, and at 168 dpi 24.5 x 73.5 gives 24 x 73.
TEST_F(ImageSetChoice, TheShippedSkinGivesEachScaleItsOwnSetAndReducesForScalesInBetween) {
    uikit_test::UseShippedSkin();
    const struct {
        int dpi;
        SIZE size;
    } cases[] = {
        {96, {14, 42}}, {144, {21, 63}}, {192, {28, 84}},
        {120, {17, 52}},  // the 150 % set reduced
        {168, {24, 73}},  // the 200 % set reduced
    };
    uikit::ImageCache cache;
    for (const auto& c : cases) {
        const SIZE size = SizeOf(cache.Get(L"image\\Checkbox.png", c.dpi));
        EXPECT_EQ(size.cx, c.size.cx) << c.dpi << " dpi";
        EXPECT_EQ(size.cy, c.size.cy) << c.dpi << " dpi";
    }
    // Compares pointers, not sizes: at a scale that has its own set the cache must hand out that
    // set's entry itself, not a resized copy.
    EXPECT_EQ(cache.Get(L"image\\Checkbox.png", 144), cache.GetEntry(L"image@1.5x\\Checkbox.png"));
    EXPECT_EQ(cache.Get(L"image\\Checkbox.png", 96), cache.GetEntry(L"image\\Checkbox.png"));
}

TEST_F(ImageSetChoice, ASetWithoutTheImageFallsBackToTheNextSetResized) {
    const std::string& shipped = uikit_test::UseShippedSkin();
    uikit::ZipArchive archive;
    ASSERT_TRUE(archive.Open(shipped.data(), shipped.size()));
    // A missing entry turns into an empty string, which the assertions below catch before a zip is
    // built from it.
    const std::string normal = archive.Read(L"image/Checkbox.png").value_or("");
    const std::string twice = archive.Read(L"image@2x/Checkbox.png").value_or("");
    ASSERT_FALSE(normal.empty());
    ASSERT_FALSE(twice.empty());
    // No 150 % set at all; one image only at 100 %, one only at 200 %.
    const std::string zip = StoredZip({{"image/Checkbox.png", normal},
                                       {"image@2x/Checkbox.png", twice},
                                       {"image/OnlyNormal.png", normal},
                                       {"image@2x/OnlyDouble.png", twice}});
    uikit::SetResourceArchive(zip.data(), zip.size());
    const struct {
        const char* behaviour;
        const wchar_t* name;
        int dpi;
        SIZE size;
    } cases[] = {
        {"150 % without its set takes the 200 % one reduced", L"image\\Checkbox.png", 144, {21, 63}},
        {"200 % without the image takes the 100 % one enlarged", L"image\\OnlyNormal.png", 192, {28, 84}},
        {"100 % without the image takes the 200 % one reduced", L"image\\OnlyDouble.png", 96, {14, 42}},
        {"an image of no set is none", L"image\\Nowhere.png", 144, {-1, -1}},
    };
    // Made after the archive was switched, so it holds no image from the shipped skin.
    uikit::ImageCache cache;
    for (const auto& c : cases) {
        const SIZE size = SizeOf(cache.Get(c.name, c.dpi));
        EXPECT_EQ(size.cx, c.size.cx) << c.behaviour;
        EXPECT_EQ(size.cy, c.size.cy) << c.behaviour;
    }
}

}  // namespace
