// The registry owners of the test support: whatever a test changes comes back
// as it was, to the type and the byte, and keys they created go again.
#include "tests/support/test_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::DeleteKeyTree;
using testing_support::KeyExists;
using testing_support::ScopedRegistryValue;

const std::wstring kRoot = L"Software\\UninstSupportTests";

struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const StoredValue& other) const {
        return exists == other.exists && type == other.type && data == other.data;
    }
};

StoredValue Read(const std::wstring& path, const std::wstring& name) {
    StoredValue value;
    base::unique_hkey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return value;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
        return value;
    }
    value.data.resize(size);
    value.exists = ::RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, value.data.data(), &size) ==
                   ERROR_SUCCESS;
    value.data.resize(size);
    return value;
}

void Write(const std::wstring& path, const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    base::unique_hkey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                                nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}

std::vector<BYTE> Utf16Bytes(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

class ScopedRegistryValueTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteKeyTree(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override { DeleteKeyTree(HKEY_CURRENT_USER, kRoot); }
};

struct OldValueCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
};

class OldValueComesBack : public ScopedRegistryValueTest, public ::testing::WithParamInterface<OldValueCase> {};

TEST_P(OldValueComesBack, AfterTheValueWasRewrittenOrRemoved) {
    const std::wstring path = kRoot + L"\\Old";
    Write(path, L"v", GetParam().type, GetParam().data);
    const StoredValue before = Read(path, L"v");
    ASSERT_TRUE(before.exists);
    {
        ScopedRegistryValue value(HKEY_CURRENT_USER, path, L"v");
        ASSERT_TRUE(value.Ready());
        EXPECT_TRUE(value.SetText(L"changed"));
        EXPECT_EQ(Read(path, L"v"), (StoredValue{true, REG_SZ, Utf16Bytes(L"changed")}));
        EXPECT_TRUE(value.SetDword(7));
        EXPECT_TRUE(value.Remove());
        EXPECT_FALSE(Read(path, L"v").exists);
    }
    EXPECT_EQ(Read(path, L"v"), before);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));  // it was there before
}

INSTANTIATE_TEST_SUITE_P(
    Types, OldValueComesBack,
    ::testing::Values(OldValueCase{"ShortText", REG_SZ, Utf16Bytes(L"old")},
                      OldValueCase{"TextLongerThanAnyFixedBuffer", REG_SZ, Utf16Bytes(std::wstring(5000, L'x'))},
                      OldValueCase{"ExpandableText", REG_EXPAND_SZ, Utf16Bytes(L"%TEMP%\\x")},
                      OldValueCase{"Number", REG_DWORD, {1, 0, 0, 0}},
                      OldValueCase{"BytesWithZeros", REG_BINARY, {0, 1, 0, 2, 0}},
                      OldValueCase{"EmptyBytes", REG_BINARY, {}}),
    [](const ::testing::TestParamInfo<OldValueCase>& info) { return std::string(info.param.name); });

TEST_F(ScopedRegistryValueTest, AValueThatWasNotThereIsRemovedAgain) {
    const std::wstring path = kRoot + L"\\New";
    Write(path, L"other", REG_SZ, Utf16Bytes(L"stays"));
    {
        ScopedRegistryValue value(HKEY_CURRENT_USER, path, L"v");
        ASSERT_TRUE(value.Ready());
        EXPECT_TRUE(value.Remove());  // removing what is not there is no failure
        ASSERT_TRUE(value.SetText(L"for a while"));
        EXPECT_TRUE(Read(path, L"v").exists);
    }
    EXPECT_FALSE(Read(path, L"v").exists);
    EXPECT_TRUE(Read(path, L"other").exists);
}

TEST_F(ScopedRegistryValueTest, TheDefaultValueIsTheEmptyName) {
    const std::wstring path = kRoot + L"\\Default";
    Write(path, L"", REG_SZ, Utf16Bytes(L"handler"));
    {
        ScopedRegistryValue value(HKEY_CURRENT_USER, path, L"");
        ASSERT_TRUE(value.SetText(L"recorder"));
        EXPECT_EQ(Read(path, L""), (StoredValue{true, REG_SZ, Utf16Bytes(L"recorder")}));
    }
    EXPECT_EQ(Read(path, L""), (StoredValue{true, REG_SZ, Utf16Bytes(L"handler")}));
}

TEST_F(ScopedRegistryValueTest, KeysItHadToCreateGoAgainAndTheirExistingParentStays) {
    Write(kRoot, L"marker", REG_SZ, Utf16Bytes(L"x"));
    const std::wstring path = kRoot + L"\\Made\\Deeper";
    {
        ScopedRegistryValue value(HKEY_CURRENT_USER, path, L"v");
        ASSERT_TRUE(value.Ready());
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));
        ASSERT_TRUE(value.SetText(L"x"));
    }
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRoot + L"\\Made"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kRoot));
}

TEST_F(ScopedRegistryValueTest, AKeyThatCannotBeOpenedLeavesItNotReadyAndTouchesNothing) {
    const HKEY noHive = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7654));
    ScopedRegistryValue value(noHive, L"Software\\Anything", L"v");
    EXPECT_FALSE(value.Ready());
    EXPECT_FALSE(value.SetText(L"x"));
    EXPECT_FALSE(value.SetDword(1));
    EXPECT_FALSE(value.Remove());
}

}  // namespace
