#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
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

// The copy is written and compared a piece at a time: files of no byte, of
// exactly a piece, of a piece and one byte and of several pieces come out
// byte for byte (a signed program relies on it).
TEST(WriteLockedCopy, EverySizeIsCopiedByteForByte) {
    ScratchDir dir(L"lock");
    const size_t piece = 1 << 20;
    for (size_t size : {size_t{0}, size_t{1}, piece - 1, piece, piece + 1, 3 * piece + piece / 2}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
        const std::wstring source = dir / (L"source-" + std::to_wstring(size) + L".exe");
        const std::wstring copy = dir / (L"copy-" + std::to_wstring(size) + L".exe");
        ASSERT_TRUE(testing_support::WriteBytes(source, bytes));
        ASSERT_TRUE(testing_support::WriteBytes(copy, std::string(size + 7, 'o')));  // an older, longer copy
        {
            base::unique_hfile lock = app::WriteLockedCopy(source, copy);
            ASSERT_TRUE(lock) << size;
        }
        std::string copied;
        ASSERT_TRUE(testing_support::ReadBytes(copy, copied));
        EXPECT_EQ(copied.size(), size);
        EXPECT_TRUE(copied == bytes) << size;
    }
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
