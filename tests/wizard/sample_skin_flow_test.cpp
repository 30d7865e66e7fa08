// A whole uninstall with a publisher's skin of another look: the program copy
// carries the sample skin (skin/samples/slate) as its skin resource, and the
// buttons are clicked where that skin's own layouts put them, as the screen
// reader finds them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_wait.h"
#include "tests/wizard/page_picture.h"
#include "tests/wizard/screen_reader.h"
#include "tests/wizard/server_list_resource.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr DWORD kReaderWaitMs = 30000;

// Colours of the sample skin's art where no control draws: the caption
// band and the page panel.
constexpr DWORD kSlateNight = 0x141b24;
constexpr DWORD kSlatePanel = 0x263545;

class SampleSkinFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;
    ScreenReader reader{workspace.TempDir()};

    void SetUp() override {
        ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error());
        std::string archive;
        ASSERT_TRUE(testing_support::ReadBytes(testing_support::EnvironmentValue(L"UNINST_SAMPLE_SKIN_ZIP"), archive))
            << "no sample skin archive (UNINST_SAMPLE_SKIN_ZIP)";
        ASSERT_TRUE(ReplaceProgramResource(workspace.Program(), L"ZIPRES", 101, archive));
        ASSERT_EQ(testing_support::ProgramResource(workspace.Program(), L"ZIPRES", 101), archive);
    }

    // The middle of the control the reader names `name`, in client
    // coordinates; false when the reader did not find it within the wait.
    bool FindButton(const Wizard& wizard, const std::string& name, POINT& middle) const {
        return reader.WaitForChildMiddle(wizard.Window(), name, middle, kReaderWaitMs);
    }
};

TEST_F(SampleSkinFlowTest, AWholeUninstallWithTheSampleSkinRemovesTheGameAndDeletesTheProgram) {
    for (const wchar_t* folder : {L"Data", L"Data\\Maps"}) ::CreateDirectoryW(workspace.Game(folder).c_str(), nullptr);
    for (const wchar_t* file : {L"Game.exe", L"Data\\level1.pak", L"Data\\Maps\\m1.map"}) {
        testing_support::MakeFile(workspace.Game(file));
    }
    workspace.WriteConfig(config);
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());

    // Page 1 is drawn with the sample skin's art, not the built-in one's.
    PagePicture page1;
    ASSERT_TRUE(page1.Take(wizard.Window()));
    EXPECT_EQ(page1.Pixel(600, 20), kSlateNight);
    EXPECT_EQ(page1.Pixel(400, 400), kSlatePanel);

    POINT goOn = {};
    ASSERT_TRUE(FindButton(wizard, "真的走了", goOn)) << "no continue button on page 1";
    // The sample skin puts it elsewhere than the built-in one does.
    EXPECT_FALSE(goOn.x == kContinue.x && goOn.y == kContinue.y);
    wizard.Click(goOn);
    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "page 4 never reached";
    ASSERT_TRUE(wizard.WaitForPage(4, kEventWaitMs));

    POINT finish = {};
    ASSERT_TRUE(FindButton(wizard, "完成", finish)) << "no finish button on page 4";
    wizard.Click(finish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the program was not deleted";
    EXPECT_EQ(TreeEntries(workspace.GameDir()), std::vector<std::wstring>{});
    std::vector<std::string> codes = stats.Codes();  // in arrival order, which the event threads do not fix
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"12040000", "12060000"}));
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

}  // namespace
