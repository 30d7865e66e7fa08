/*
 * Checks the registry key wrapper against real keys below the current user's hive. The fixture
 * creates a scratch key and writes values through the raw Windows API, so the wrapper under test
 * does the reading and nothing else. Each test then opens the same path a second time through the
 * wrapper and compares what it reports. Teardown closes the raw handle first and then deletes the
 * whole scratch tree.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/unique_handle.h"
#include "machine/registry_key.h"
#include "tests/support/test_registry.h"

namespace {

const wchar_t kScratch[] = L"Software\\UninstMachineTests\\RegistryKey";

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                                    nullptr),
                  ERROR_SUCCESS);
    }
    // Deletes from the parent of the scratch key, so subkeys that a test added go with it.
    void TearDown() override {
        key_.reset();
        testing_support::DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\UninstMachineTests");
    }
    void SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        ASSERT_EQ(::RegSetValueExW(key_.get(), name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    }
    Win32Reg::RegistryKey Open() const { return Win32Reg::CurrentUser().OpenSubKey(kScratch); }

    base::unique_hkey key_;
};

TEST_F(RegistryKeyTest, RootsAreSharedAndNotOpenedByUs) {
    EXPECT_EQ(Win32Reg::LocalMachine().Handle(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Win32Reg::CurrentUser().Handle(), HKEY_CURRENT_USER);
    EXPECT_FALSE(Win32Reg::LocalMachine().IsOpen());
    EXPECT_EQ(&Win32Reg::LocalMachine(), &Win32Reg::LocalMachine());
}

TEST_F(RegistryKeyTest, OpenSubKeyReportsWhetherItOpened) {
    EXPECT_TRUE(Open().IsOpen());
    const Win32Reg::RegistryKey missing = Win32Reg::CurrentUser().OpenSubKey(L"Software\\UninstMachineTests\\None");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_EQ(missing.ReadString(L"Anything"), L"");
}

TEST_F(RegistryKeyTest, ReadStringGivesTheTextUpToTheFirstZero) {
    const wchar_t text[] = L"Quorvane Game 1.0";
    // The size is in bytes and counts the closing zero: 17 characters and the zero make 36 bytes.
    SetValue(L"Text", REG_SZ, text, sizeof text);
    // The literal's own zero follows the written one, giving the double zero that ends a
    // REG_MULTI_SZ.
    const wchar_t multi[] = L"first\0second\0";
    SetValue(L"Multi", REG_MULTI_SZ, multi, sizeof multi);
    // Six bytes without a zero: the reader must end the text by the stored size.
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    SetValue(L"Unterminated", REG_SZ, unterminated, sizeof unterminated);
    const DWORD number = 0x00410042;  // bytes 42 00 41 00: "BA" read as UTF-16
    SetValue(L"Number", REG_DWORD, &number, sizeof number);
    const std::wstring full(2048, L'\x4141');  // fills the whole 4096-byte buffer, no zero
    SetValue(L"Full", REG_BINARY, full.data(), 4096);

    const Win32Reg::RegistryKey key = Open();
    EXPECT_EQ(key.ReadString(L"Text"), L"Quorvane Game 1.0");
    EXPECT_EQ(key.ReadString(L"Multi"), L"first");
    EXPECT_EQ(key.ReadString(L"Unterminated"), L"abc");
    EXPECT_EQ(key.ReadString(L"Number"), L"BA");
    EXPECT_EQ(key.ReadString(L"Full"), full);
    EXPECT_EQ(key.ReadString(L"Missing"), L"");
}

TEST_F(RegistryKeyTest, EnumSubKeysListsEverySubkeyName) {
    for (const wchar_t* name : {L"Alpha", L"{6F1A2B3C-0000-1111-2222-333344445555}", L"KB123"}) {
        base::unique_hkey child;
        ASSERT_EQ(::RegCreateKeyExW(key_.get(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.put(), nullptr),
                  ERROR_SUCCESS);
    }
    std::vector<std::wstring> names = Open().EnumSubKeys();
    // Sorted so that the check does not rest on enumeration order; the brace (0x7B) sorts after
    // the capital letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"KB123", L"{6F1A2B3C-0000-1111-2222-333344445555}"}));
    EXPECT_TRUE(Open().OpenSubKey(L"Alpha").EnumSubKeys().empty());
}

TEST_F(RegistryKeyTest, MovingKeepsTheOpenKey) {
    Win32Reg::RegistryKey first = Open();
    // Taken before the move, because afterwards the source no longer holds the key.
    const HKEY handle = first.Handle();
    Win32Reg::RegistryKey second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(second.Handle(), handle);
}

}  // namespace
