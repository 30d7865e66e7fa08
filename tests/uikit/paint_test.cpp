// Painting into a bitmap: images cut and blended as the attributes say,
// decoded once, and bad images simply not drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "base/unique_handle.h"
#include "tests/uikit/skin_fixture.h"
#include "uikit/button.h"
#include "uikit/dialog_builder.h"
#include "uikit/image_cache.h"
#include "uikit/memory_canvas.h"
#include "uikit/progress.h"

namespace {

using uikit::CPaintManagerUI;

// A 32-bit bitmap to paint into.
class Canvas {
public:
    Canvas(int width, int height) { canvas_.Create(width, height); }
    HDC Dc() const { return canvas_.Dc(); }
    // 0xRRGGBB of a pixel.
    DWORD Pixel(int x, int y) const {
        ::GdiFlush();
        return canvas_.Pixels()[y * canvas_.Width() + x] & 0xFFFFFF;
    }

private:
    uikit::MemoryCanvas canvas_;
};

class ShippedPaint : public ::testing::Test {
protected:
    void SetUp() override {
        uikit_test::UseShippedSkin();
        uikit::CDialogBuilder builder;
        ASSERT_TRUE(manager.AttachDialog(builder.Create(L"UninstallFrame.xml", nullptr, &manager)));
        wizard::ShowWizardPage(manager, 3);
        uikit_test::LayOut(manager, RECT{0, 0, 800, 495});
        bar = dynamic_cast<uikit::CProgressUI*>(manager.FindControl(L"UninstallProgressBar"));
        ASSERT_NE(bar, nullptr);
    }
    // The bar's middle row painted at a value, pixel at x.
    DWORD BarPixelAt(int value, int x) {
        bar->SetValue(value);
        manager.PaintInto(canvas.Dc(), RECT{0, 0, 800, 495});
        return canvas.Pixel(x, 445);
    }
    CPaintManagerUI manager;
    uikit::CProgressUI* bar = nullptr;
    Canvas canvas{800, 495};
};

TEST_F(ShippedPaint, ProgressForeImageIsCutAtTheValueNotStretched) {
    const int inside = 60, beyond = 600;  // the bar runs from x = 30 to 770
    const DWORD emptyInside = BarPixelAt(0, inside);
    const DWORD emptyBeyond = BarPixelAt(0, beyond);
    const DWORD fullInside = BarPixelAt(100, inside);
    const DWORD fullBeyond = BarPixelAt(100, beyond);
    EXPECT_NE(fullInside, emptyInside);
    EXPECT_NE(fullBeyond, emptyBeyond);
    // At 20 the fore image covers x < 178 exactly as it does when full.
    EXPECT_EQ(BarPixelAt(20, inside), fullInside);
    EXPECT_EQ(BarPixelAt(20, 170), BarPixelAt(100, 170));
    EXPECT_EQ(BarPixelAt(20, beyond), emptyBeyond);
}

TEST_F(ShippedPaint, EachImageIsDecodedOnce) {
    auto paintPage = [&](int page) {
        wizard::ShowWizardPage(manager, page);
        uikit_test::LayOut(manager, RECT{0, 0, 800, 495});
        manager.PaintInto(canvas.Dc(), RECT{0, 0, 800, 495});
        return manager.Images().DecodedCount();
    };
    const size_t afterPageThree = paintPage(3);
    EXPECT_GT(afterPageThree, 3u);
    EXPECT_EQ(paintPage(3), afterPageThree);
    const size_t afterPageOne = paintPage(1);  // decoded ahead when the tree was attached
    EXPECT_GE(afterPageOne, afterPageThree);
    EXPECT_EQ(paintPage(3), afterPageOne);
    EXPECT_EQ(paintPage(1), afterPageOne);
}

// Builds layout text without a window, paints it on a 100 x 100 canvas.
struct SmallPaint {
    CPaintManagerUI manager;
    Canvas canvas{100, 100};
    bool Paint(const char* xml) {
        uikit_test::UseShippedSkin();
        uikit::CDialogBuilder builder;
        if (!manager.AttachDialog(builder.CreateFromText(xml, nullptr, &manager))) return false;
        uikit_test::LayOut(manager, RECT{0, 0, 100, 100});
        manager.PaintInto(canvas.Dc(), RECT{0, 0, 100, 100});
        return true;
    }
};

TEST(Paint, MissingOrBrokenImageIsNotDrawn) {
    const char* layouts[] = {
        "<Window><Container bkcolor='#FF00FF00'><Control bkimage='image\\Missing.png'/></Container></Window>",
        "<Window><Container bkcolor='#FF00FF00'><Control bkimage='UninstallFrame.xml'/></Container></Window>",
        "<Window><Container bkcolor='#FF00FF00'><Button normalimage=\"file='image\\Missing.png' source='0,0,9,9'\"/>"
        "</Container></Window>",
    };
    for (const char* xml : layouts) {
        SmallPaint paint;
        ASSERT_TRUE(paint.Paint(xml)) << xml;
        EXPECT_EQ(paint.canvas.Pixel(50, 50), 0x00FF00u) << xml;
    }
}

TEST(Paint, ColoursBlendByTheirAlpha) {
    SmallPaint paint;
    ASSERT_TRUE(paint.Paint("<Window><Container bkcolor='#FFFFFFFF'><Control bkcolor='#80000000'/>"
                            "<Control float='true' pos='0,0,10,10' bkcolor='#00FF0000'/></Container></Window>"));
    const DWORD half = paint.canvas.Pixel(50, 50);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 2);
    EXPECT_EQ(paint.canvas.Pixel(5, 5), half);  // alpha 0 draws nothing
}

TEST(Paint, ImageSourceRectangleIsCutFromTheFile) {
    // The check box's normal and selected parts differ; dest places them.
    SmallPaint normal, selected;
    ASSERT_TRUE(normal.Paint("<Window><Container bkcolor='#FFFFFFFF'><Control bkimage=\"file='image\\Checkbox.png' "
                             "source='0,0,14,14' dest='0,4,14,18'\"/></Container></Window>"));
    ASSERT_TRUE(selected.Paint("<Window><Container bkcolor='#FFFFFFFF'><Control bkimage=\"file='image\\Checkbox.png' "
                               "source='0,28,14,42' dest='0,4,14,18'\"/></Container></Window>"));
    EXPECT_NE(normal.canvas.Pixel(7, 11), selected.canvas.Pixel(7, 11));
    EXPECT_EQ(normal.canvas.Pixel(7, 30), 0xFFFFFFu);  // nothing below dest
    EXPECT_EQ(normal.canvas.Pixel(20, 11), 0xFFFFFFu);
}

}  // namespace

namespace {

// Pixels of a colour in the canvas.
int CountColor(const Canvas& canvas, DWORD rgb) {
    int count = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) count += canvas.Pixel(x, y) == rgb ? 1 : 0;
    }
    return count;
}

TEST(Paint, ShowHtmlTextTakesItsMarkup) {
    const char* marked =
        "<Window><Font name='Tahoma' size='28' default='true'/><Container bkcolor='#FFFFFFFF'>"
        "<Label showhtml='true' text='&lt;c #FFFF0000&gt;WW&lt;/c&gt;{b}W{/b}' textcolor='#FF000000'/>"
        "</Container></Window>";
    const char* literal =
        "<Window><Font name='Tahoma' size='28' default='true'/><Container bkcolor='#FFFFFFFF'>"
        "<Label text='&lt;c #FFFF0000&gt;WW' textcolor='#FF000000'/></Container></Window>";
    SmallPaint html, plain;
    ASSERT_TRUE(html.Paint(marked));
    ASSERT_TRUE(plain.Paint(literal));
    EXPECT_GT(CountColor(html.canvas, 0xFF0000u), 20);  // the tag's colour, not its text
    EXPECT_EQ(CountColor(plain.canvas, 0xFF0000u), 0);
    EXPECT_GT(CountColor(html.canvas, 0x000000u), 10);  // the bold W after it
}

}  // namespace

namespace {

// A button of the shipped skin (a strip of three 170 x 42 states, 2 apart)
// on a white ground, painted at 200 %: each state is cut from the 200 % art
// at twice the source rectangle and copied pixel for pixel, its right half
// included (a rectangle left unscaled would cut the left half only, and
// stretch it).
constexpr char kStripButton[] =
    "<Window><Container bkcolor='#FFFFFFFF'><Button name='b' float='true' pos='0,0,170,42' "
    "normalimage=\"file='image\\CloseUnistall01.png' source='0,0,170,42'\" "
    "hotimage=\"file='image\\CloseUnistall01.png' source='0,44,170,86'\" "
    "pushedimage=\"file='image\\CloseUnistall01.png' source='0,88,170,130'\"/></Container></Window>";
constexpr int kTwice = 192;
constexpr int kStripWidth = 340, kStripHeight = 84;  // one state at 200 %

// The state's part of an image drawn 1:1 (or stretched to the 200 % size)
// on a white ground, as the kit blends it.
void DrawExpected(Canvas& expected, const uikit::DecodedImage& image, const RECT& source) {
    const RECT all = {0, 0, kStripWidth, kStripHeight};
    const base::unique_hbrush white(::CreateSolidBrush(RGB(255, 255, 255)));
    ::FillRect(expected.Dc(), &all, white.get());
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(expected.Dc(), 0, 0, kStripWidth, kStripHeight, image.Dc(), source.left, source.top,
                    source.right - source.left, source.bottom - source.top, blend);
}

// Pixels of the right half that differ from the expected picture by more
// than a rounding step in any colour.
int RightHalfDifferences(const Canvas& painted, const Canvas& expected) {
    int differences = 0;
    for (int y = 0; y < kStripHeight; ++y) {
        for (int x = kStripWidth / 2; x < kStripWidth; ++x) {
            const DWORD a = painted.Pixel(x, y), b = expected.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
                    ++differences;
                    break;
                }
            }
        }
    }
    return differences;
}

TEST(Paint, HotAndPushedButtonsAtTwiceTheScaleDrawTheWholeStateOfTheSharpArt) {
    uikit_test::UseShippedSkin();
    uikit::ImageCache art;
    const uikit::DecodedImage* sharp = art.GetEntry(L"image@2x\\CloseUnistall01.png");
    const uikit::DecodedImage* normal = art.GetEntry(L"image\\CloseUnistall01.png");
    ASSERT_NE(sharp, nullptr);
    ASSERT_NE(normal, nullptr);
    ASSERT_EQ(sharp->Width(), kStripWidth);
    const struct {
        const char* state;
        std::initializer_list<uikit::MouseEventType> events;
        int strip;  // the state's place in the strip
    } cases[] = {
        {"hot", {uikit::MouseEventType::Enter}, 1},
        {"pushed", {uikit::MouseEventType::Enter, uikit::MouseEventType::ButtonDown}, 2},
    };
    for (const auto& c : cases) {
        CPaintManagerUI manager;
        manager.SetDpi(kTwice);
        uikit::CDialogBuilder builder;
        ASSERT_TRUE(manager.AttachDialog(builder.CreateFromText(kStripButton, nullptr, &manager))) << c.state;
        uikit_test::LayOut(manager, RECT{0, 0, kStripWidth, kStripHeight});
        auto* button = dynamic_cast<uikit::CButtonUI*>(manager.FindControl(L"b"));
        ASSERT_NE(button, nullptr);
        for (uikit::MouseEventType type : c.events) button->DoMouseEvent(uikit::MouseEvent{type, POINT{170, 42}});
        EXPECT_TRUE(c.strip != 1 || button->IsHot()) << c.state;
        EXPECT_TRUE(c.strip != 2 || button->IsPushed()) << c.state;
        Canvas painted(kStripWidth, kStripHeight);
        manager.PaintInto(painted.Dc(), RECT{0, 0, kStripWidth, kStripHeight});

        const int top = 44 * c.strip;
        Canvas fromSharp(kStripWidth, kStripHeight), fromNormal(kStripWidth, kStripHeight);
        DrawExpected(fromSharp, *sharp, RECT{0, 2 * top, kStripWidth, 2 * top + kStripHeight});
        DrawExpected(fromNormal, *normal, RECT{0, top, 170, top + 42});
        EXPECT_EQ(RightHalfDifferences(painted, fromSharp), 0) << c.state << ": not the 200 % art's state, whole";
        EXPECT_GT(RightHalfDifferences(painted, fromNormal), 0) << c.state << ": the 100 % art stretched";
        int drawn = 0;
        for (int y = 0; y < kStripHeight; ++y) {
            for (int x = kStripWidth / 2; x < kStripWidth; ++x) drawn += painted.Pixel(x, y) != 0xFFFFFFu ? 1 : 0;
        }
        EXPECT_GT(drawn, kStripWidth * kStripHeight / 4) << c.state << ": the right half is left blank";
    }
}

}  // namespace
