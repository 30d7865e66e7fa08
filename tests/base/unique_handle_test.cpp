#include <gtest/gtest.h>

#include "base/unique_handle.h"

namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != 0;
}

TEST(UniqueHandle, ClosesOnDestructionAndReset) {
    HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        base::unique_handle owner(raw);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, PutReleasesThePreviousHandleFirst) {
    base::unique_handle owner(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE first = owner.get();
    HANDLE* slot = owner.put();
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(*slot, nullptr);
}

TEST(UniqueHandle, MoveTransfersOwnership) {
    base::unique_handle a(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE raw = a.get();
    base::unique_handle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
}

TEST(UniqueHandle, FileOwnerTreatsInvalidHandleValueAsEmpty) {
    base::unique_hfile file(::CreateFileW(L"Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file);
    EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandle, MappedViewIsUnmappedOnDestruction) {
    base::unique_handle mapping(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(mapping);
    void* address = nullptr;
    {
        base::unique_mapped_view view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4096));
        ASSERT_TRUE(view);
        address = view.get();
        MEMORY_BASIC_INFORMATION mapped = {};
        ASSERT_NE(::VirtualQuery(address, &mapped, sizeof(mapped)), 0u);
        EXPECT_EQ(mapped.State, static_cast<DWORD>(MEM_COMMIT));
    }
    MEMORY_BASIC_INFORMATION after = {};
    ASSERT_NE(::VirtualQuery(address, &after, sizeof(after)), 0u);
    EXPECT_EQ(after.State, static_cast<DWORD>(MEM_FREE));
}

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(UniqueHandle, HookIsRemovedOnDestruction) {
    HHOOK raw = nullptr;
    {
        base::unique_hhook hook(::SetWindowsHookExW(WH_CBT, PassOn, nullptr, ::GetCurrentThreadId()));
        ASSERT_TRUE(hook);
        raw = hook.get();
    }
    EXPECT_FALSE(::UnhookWindowsHookEx(raw));  // already removed
}

}  // namespace
