#include <gtest/gtest.h>

#include <string>

#include "base/module_path.h"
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

// Whether a copy of a program carries the resource the update test writes.
bool HasTestResource(const std::wstring& program) {
    const HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) return false;
    const bool found = ::FindResourceW(image, MAKEINTRESOURCEW(77), L"OWNERTEST") != nullptr;
    ::FreeLibrary(image);
    return found;
}

TEST(UniqueHandle, ResourceUpdateIsDiscardedUnlessCommitted) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring copy = std::wstring(temp) + L"unique_handle_update.exe";
    ASSERT_TRUE(::CopyFileW(base::ModuleFileName().c_str(), copy.c_str(), FALSE));
    char data[] = "owned";
    for (const bool commit : {false, true}) {
        base::unique_resource_update update(::BeginUpdateResourceW(copy.c_str(), FALSE));
        ASSERT_TRUE(update);
        ASSERT_TRUE(::UpdateResourceW(update.get(), L"OWNERTEST", MAKEINTRESOURCEW(77), 0, data, sizeof data));
        if (commit) {
            ASSERT_TRUE(::EndUpdateResourceW(update.release(), FALSE));
        } else {
            update.reset();
        }
        EXPECT_EQ(HasTestResource(copy), commit) << (commit ? "committed" : "discarded");
    }
    ::DeleteFileW(copy.c_str());
}

}  // namespace
