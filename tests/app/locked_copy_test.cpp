#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "app/relaunch.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::ScratchDir;

TEST(WriteLockedCopy, CopyCannotBeChangedRenamedOrDeletedWhileHeld) {
    ScratchDir dir(L"lock");
    const std::wstring source = dir / L"source.exe";
    const std::wstring copy = dir / L"uninst.exe";
    ASSERT_TRUE(testing_support::WriteBytes(source, std::string(100000, 's')));
    ASSERT_TRUE(testing_support::WriteBytes(copy, "an older copy"));
    {
        base::unique_hfile lock = app::WriteLockedCopy(source, copy);
        ASSERT_TRUE(lock);
        std::string bytes;
        ASSERT_TRUE(testing_support::ReadBytes(copy, bytes));
        EXPECT_EQ(bytes, std::string(100000, 's'));

        base::unique_hfile writer(::CreateFileW(copy.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(writer);
        EXPECT_FALSE(::DeleteFileW(copy.c_str()));
        EXPECT_FALSE(::MoveFileExW(copy.c_str(), (dir / L"moved.exe").c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_FALSE(::MoveFileExW(source.c_str(), copy.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    EXPECT_TRUE(::DeleteFileW(copy.c_str()));  // free again once released
}

TEST(WriteLockedCopy, MissingSourceGivesNoCopy) {
    ScratchDir dir(L"lock");
    EXPECT_FALSE(app::WriteLockedCopy(dir / L"none.exe", dir / L"uninst.exe"));
    EXPECT_FALSE(testing_support::FileExists(dir / L"uninst.exe"));
}

// Another process keeps trying to put its own program in place of the copy.
// Whatever it manages, a copy handed out is the genuine one and stays so.
TEST(WriteLockedCopy, ASwapAttemptNeverYieldsAForeignCopy) {
    ScratchDir dir(L"lock");
    const std::wstring source = dir / L"source.exe";
    const std::wstring copy = dir / L"uninst.exe";
    const std::string genuine(200000, 'g');
    ASSERT_TRUE(testing_support::WriteBytes(source, genuine));

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread attacker([&] {
        // Paced so that some copies are still made on a busy machine; every
        // gap between writing and locking is tried many times over.
        while (!stop) {
            if (testing_support::WriteBytes(copy, "evil program")) ++swaps;
            ::Sleep(0);
            if (swaps % 4 == 0) ::Sleep(1);
        }
    });
    int handedOut = 0;
    for (int i = 0; i < 200; ++i) {
        base::unique_hfile lock = app::WriteLockedCopy(source, copy);
        if (!lock) continue;
        ++handedOut;
        ::Sleep(1);  // give the attacker time to try while the copy is held
        std::string bytes;
        ASSERT_TRUE(testing_support::ReadBytes(copy, bytes));
        ASSERT_EQ(bytes.size(), genuine.size()) << "attempt " << i;
        ASSERT_TRUE(bytes == genuine) << "attempt " << i;
    }
    stop = true;
    attacker.join();
    EXPECT_GT(handedOut, 0);
    EXPECT_GT(swaps.load(), 0);
}

}  // namespace
