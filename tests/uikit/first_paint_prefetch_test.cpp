// Page 1's images decoded before the window exists, and taken over by the
// window's image cache when it builds the same layout.
#include <gtest/gtest.h>

#include <string>

#include "tests/uikit/skin_fixture.h"
#include "uikit/dialog_builder.h"
#include "uikit/first_paint_prefetch.h"
#include "uikit/image_cache.h"
#include "uikit/memory_canvas.h"
#include "uikit/paint_manager.h"
#include "uikit/resources.h"

namespace {

using uikit::ImageCache;

// A manager without a window at `dpi` with the frame layout attached, as a
// window attaches it while it is being created.
struct Frame {
    explicit Frame(int dpi) {
        manager.SetDpi(dpi);
        uikit::CDialogBuilder builder;
        attached = manager.AttachDialog(builder.Create(L"UninstallFrame.xml", nullptr, &manager));
    }
    uikit::CPaintManagerUI manager;
    bool attached = false;
};

class FirstPaintPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override { uikit_test::UseShippedSkin(); }
    // What this case started and no cache took is dropped.
    void TearDown() override {
        uikit_test::UseShippedSkin();
        uikit::PrefetchLayoutImages(L"NoSuchLayout.xml");
    }
};

TEST_F(FirstPaintPrefetchTest, TheWindowTakesOverTheDecodesOfItsScale) {
    uikit::PrefetchLayoutImages(L"UninstallFrame.xml", 192);
    const size_t started = ImageCache::EarlyDecodesWaiting();
    EXPECT_GE(started, 5u);  // background, logo, caption buttons, page 1's background and buttons

    Frame frame(192);
    ASSERT_TRUE(frame.attached);
    EXPECT_EQ(ImageCache::EarlyDecodesWaiting(), 0u);
    EXPECT_EQ(frame.manager.Images().DecodedCount(), started);
    const uikit::DecodedImage* background = frame.manager.Images().Get(L"image\\UninstallBK.png", 192);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width(), 1600);
    EXPECT_EQ(background->Height(), 990);
}

TEST_F(FirstPaintPrefetchTest, AWindowOfAnotherScaleLeavesThemAndDecodesItsOwn) {
    uikit::PrefetchLayoutImages(L"UninstallFrame.xml", 192);
    const size_t started = ImageCache::EarlyDecodesWaiting();
    ASSERT_GT(started, 0u);
    Frame frame(96);
    ASSERT_TRUE(frame.attached);
    EXPECT_EQ(ImageCache::EarlyDecodesWaiting(), started);
    const uikit::DecodedImage* background = frame.manager.Images().Get(L"image\\UninstallBK.png", 96);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width(), 800);
}

TEST_F(FirstPaintPrefetchTest, DecodesOfAReplacedArchiveAreNotTaken) {
    const std::string copy = uikit_test::UseShippedSkin();
    uikit::SetResourceArchive(copy.data(), copy.size());
    uikit::PrefetchLayoutImages(L"UninstallFrame.xml", 96);
    const size_t started = ImageCache::EarlyDecodesWaiting();
    ASSERT_GT(started, 0u);
    uikit_test::UseShippedSkin();
    Frame frame(96);
    ASSERT_TRUE(frame.attached);
    EXPECT_EQ(ImageCache::EarlyDecodesWaiting(), started);
    EXPECT_NE(frame.manager.Images().Get(L"image\\UninstallBK.png", 96), nullptr);
}

// Page 1 painted at a scale decodes as many entries as it shows images:
// those of its own set, none of another.
TEST_F(FirstPaintPrefetchTest, APaintDecodesOnlyTheSetOfItsScale) {
    size_t decodedAt96 = 0;
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        Frame frame(dpi);
        ASSERT_TRUE(frame.attached);
        uikit_test::LayOut(frame.manager, RECT{0, 0, 800, 495});
        uikit::MemoryCanvas canvas;
        ASSERT_TRUE(canvas.Create(800 * dpi / 96, 495 * dpi / 96));
        frame.manager.PaintInto(canvas.Dc(), RECT{0, 0, 800 * dpi / 96, 495 * dpi / 96});
        const size_t decoded = frame.manager.Images().DecodedCount();
        if (dpi == 96) decodedAt96 = decoded;
        EXPECT_EQ(decoded, decodedAt96);
        const uikit::DecodedImage* background = frame.manager.Images().Get(L"image\\UninstallBK.png", dpi);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->Width(), 800 * dpi / 96);
        EXPECT_EQ(frame.manager.Images().DecodedCount(), decoded) << "the background was decoded again";
    }
    EXPECT_GE(decodedAt96, 5u);
}

TEST_F(FirstPaintPrefetchTest, ALayoutThatCannotBeBuiltDropsEarlierDecodes) {
    uikit::PrefetchLayoutImages(L"UninstallFrame.xml", 96);
    ASSERT_GT(ImageCache::EarlyDecodesWaiting(), 0u);
    uikit::PrefetchLayoutImages(L"NoSuchLayout.xml", 96);
    EXPECT_EQ(ImageCache::EarlyDecodesWaiting(), 0u);
}

}  // namespace
