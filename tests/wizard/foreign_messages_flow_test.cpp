// Another program's messages to the wizard's window while the files are
// being removed: the creation sent and posted again, a new scale posted and
// sent with bad pointers, the destruction and the size messages with bad
// pointers. The test program is that other program. None of it may break
// the run: page 4, every file gone, exit code 0, no dump.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;

constexpr DWORD kEventWaitMs = 60000;
constexpr DWORD kExitWaitMs = 60000;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
const LPARAM kBadPointer = 0x1234;

// One message of another program: sent (the test waits until the window has
// handled it) or posted.
struct ForeignMessage {
    const char* name;
    std::function<void(const Wizard&)> deliver;
};

// A creation record of this process: the system copies it for the window,
// and the object it names is nothing of the window's.
CREATESTRUCTW* FakeCreation() {
    static CREATESTRUCTW create = [] {
        CREATESTRUCTW c = {};
        c.lpCreateParams = reinterpret_cast<void*>(kBadPointer);
        c.lpszName = L"another program";
        c.lpszClass = L"UIMainFrame";
        c.cx = 800;
        c.cy = 495;
        return c;
    }();
    return &create;
}

ForeignMessage Sent(const char* name, UINT message, WPARAM wParam, std::function<LPARAM()> lParam) {
    return {name, [=](const Wizard& wizard) {
                // A send the system refuses to carry counts as delivered: nothing arrived.
                wizard.SendAndWait(message, wParam, lParam(), 30000);
            }};
}

ForeignMessage Posted(const char* name, UINT message, WPARAM wParam, LPARAM lParam) {
    // The system refuses to post some of these at all (their parameters
    // carry pointers); those that it posts arrive as they are.
    return {name, [=](const Wizard& wizard) { ::PostMessageW(wizard.Window(), message, wParam, lParam); }};
}

std::vector<ForeignMessage> MessagesOfAnotherProgram() {
    const auto creation = [] { return reinterpret_cast<LPARAM>(FakeCreation()); };
    const auto bad = [] { return kBadPointer; };
    return {
        Sent("WM_NCCREATE sent", WM_NCCREATE, 0, creation),
        Sent("WM_CREATE sent", WM_CREATE, 0, creation),
        Posted("WM_CREATE posted", WM_CREATE, 0, kBadPointer),
        Posted("WM_CREATE posted without a record", WM_CREATE, 0, 0),
        Posted("WM_DPICHANGED posted", kDpiChanged, MAKEWPARAM(192, 192), kBadPointer),
        Posted("WM_DPICHANGED posted without a rectangle", kDpiChanged, MAKEWPARAM(144, 144), 0),
        Sent("WM_DPICHANGED sent", kDpiChanged, MAKEWPARAM(192, 192), bad),
        Posted("WM_GETMINMAXINFO posted", WM_GETMINMAXINFO, 0, kBadPointer),
        Posted("WM_WINDOWPOSCHANGING posted", WM_WINDOWPOSCHANGING, 0, kBadPointer),
        Posted("WM_NCCALCSIZE posted", WM_NCCALCSIZE, TRUE, kBadPointer),
        Posted("WM_GETOBJECT posted", WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)),
        Posted("WM_DESTROY posted", WM_DESTROY, 0, 0),
        Posted("WM_NCDESTROY posted", WM_NCDESTROY, 0, 0),
        Sent("WM_DESTROY sent", WM_DESTROY, 0, bad),
        Sent("WM_NCDESTROY sent", WM_NCDESTROY, 0, bad),
    };
}

class ForeignMessagesFlowTest : public ::testing::Test {
protected:
    StatsServer stats;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override { ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error()); }
};

TEST_F(ForeignMessagesFlowTest, DuringTheWalkTheyBreakNothingAndTheUninstallEndsOnPage4WithEveryFileGone) {
    // Enough files that the walk, once seen to have begun, is still going
    // when every message has been delivered.
    constexpr int kFiles = 5000;
    for (int i = 0; i < kFiles; ++i) testing_support::MakeFile(workspace.Game(L"f" + std::to_wstring(i) + L".dat"));
    workspace.WriteConfig(config);
    const size_t entries = TreeEntries(workspace.GameDir()).size();
    Wizard wizard(workspace);
    ASSERT_TRUE(wizard.HasWindow());
    wizard.Click(kContinue);
    ASSERT_TRUE(WaitUntilFewerEntries(workspace.GameDir(), entries, kEventWaitMs)) << "the walk never began";

    for (const ForeignMessage& message : MessagesOfAnotherProgram()) {
        SCOPED_TRACE(message.name);
        message.deliver(wizard);
        ASSERT_EQ(wizard.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "the program ended";
    }
    // The sends were handled by now; the posts are ahead of the walk's
    // hand-over to page 4 in the window's queue.
    EXPECT_FALSE(TreeEntries(workspace.GameDir()).empty()) << "the walk ended before the messages: nothing was shown";
    EXPECT_EQ(wizard.Page(), 3);

    ASSERT_TRUE(stats.WaitForCode("12060000", kEventWaitMs)) << "the walk never finished";
    EXPECT_TRUE(wizard.WaitForPage(4, kEventWaitMs)) << "page 4 never shown";
    EXPECT_EQ(TreeEntries(workspace.GameDir()), std::vector<std::wstring>{});
    wizard.Click(kFinish);
    EXPECT_EQ(wizard.WaitForExit(kExitWaitMs), 0u);
    EXPECT_TRUE(WaitUntilGone(workspace.Program(), 30000)) << "the program was not deleted";
    EXPECT_EQ(workspace.DumpFiles(), std::vector<std::wstring>{});
}

}  // namespace
