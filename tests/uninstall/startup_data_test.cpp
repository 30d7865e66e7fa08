#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/test_files.h"
#include "uninstall/startup_data.h"

namespace {

using testing_support::ScratchDir;

// The resources under test are those of uninst.exe itself.
class ExtractResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = ::LoadLibraryExW(testing_support::UninstExePath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { ::FreeLibrary(module_); }

    std::string ResourceBytes(UINT id) {
        HRSRC resource = ::FindResourceW(module_, MAKEINTRESOURCEW(id), uninstall::kStatisticsResourceType);
        if (resource == nullptr) return {};
        const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module_, resource)));
        return std::string(bytes, ::SizeofResource(module_, resource));
    }

    HMODULE module_ = nullptr;
};

TEST_F(ExtractResourceTest, WritesBothFilesByteForByteReplacingOlderOnes) {
    ScratchDir dir(L"res");
    for (UINT id : {uninstall::kServerListResourceId, uninstall::kSystemInfoKeysResourceId}) {
        const std::wstring path = dir / (L"out" + std::to_wstring(id));
        ASSERT_TRUE(testing_support::WriteBytes(path, std::string(20000, 'x')));
        ASSERT_TRUE(uninstall::ExtractResourceToFile(module_, id, uninstall::kStatisticsResourceType, path));
        std::string written;
        ASSERT_TRUE(testing_support::ReadBytes(path, written));
        const std::string expected = ResourceBytes(id);
        ASSERT_GT(expected.size(), 0u);
        EXPECT_EQ(written, expected) << id;
    }
    // SystemInfoKeys.xml spans several 2048-byte pieces.
    EXPECT_GT(ResourceBytes(uninstall::kSystemInfoKeysResourceId).size(), 3 * uninstall::kExtractPieceSize);
}

TEST_F(ExtractResourceTest, FailuresAreReportedAndWriteNothing) {
    ScratchDir dir(L"res");
    const std::wstring path = dir / L"out";
    EXPECT_FALSE(uninstall::ExtractResourceToFile(module_, 105, nullptr, path));
    EXPECT_FALSE(uninstall::ExtractResourceToFile(module_, 105, uninstall::kStatisticsResourceType, L""));
    EXPECT_FALSE(uninstall::ExtractResourceToFile(module_, 999, uninstall::kStatisticsResourceType, path));
    EXPECT_FALSE(testing_support::FileExists(path));
    EXPECT_FALSE(uninstall::ExtractResourceToFile(module_, 105, uninstall::kStatisticsResourceType,
                                                  dir / L"missing\\folder\\out"));
}

TEST_F(ExtractResourceTest, BuiltInServerListNamesOnlyTheConfiguredHosts) {
    const std::string ini = ResourceBytes(uninstall::kServerListResourceId);
    EXPECT_NE(ini.find("[SubmitEventInst]"), std::string::npos);
    EXPECT_NE(ini.find("/launchersubmit/eventInfoSubmit"), std::string::npos);
    EXPECT_NE(ini.find("#SubmitUrl="), std::string::npos);
    EXPECT_NE(ini.find("WIN_8.1_SP0=630"), std::string::npos);
}

}  // namespace
