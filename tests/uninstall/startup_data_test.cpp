#include <gtest/gtest.h>

#include <windows.h>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "uninstall/startup_data.h"

namespace {

using testing_support::ScratchDir;

// The resources under test are those of uninst.exe itself.
class ExtractResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_.reset(::LoadLibraryExW(testing_support::UninstExePath().c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program_);
        module_ = program_.get();
    }

    std::string ResourceBytes(UINT id) {
        return testing_support::ProgramResource(testing_support::UninstExePath(), uninstall::kStatisticsResourceType,
                                                id);
    }

    base::unique_hmodule program_;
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

TEST_F(ExtractResourceTest, AHardLinkPlantedAtTheNameIsReplacedAndItsOtherNameKeepsItsBytes) {
    ScratchDir dir(L"res");
    ASSERT_TRUE(testing_support::WriteBytes(dir / L"system.ini", "someone else's file"));
    ASSERT_TRUE(::CreateHardLinkW((dir / L"Serverlist.ini").c_str(), (dir / L"system.ini").c_str(), nullptr));
    ASSERT_TRUE(uninstall::ExtractResourceToFile(module_, uninstall::kServerListResourceId,
                                                 uninstall::kStatisticsResourceType, dir / L"Serverlist.ini"));
    std::string written, victim;
    ASSERT_TRUE(testing_support::ReadBytes(dir / L"Serverlist.ini", written));
    ASSERT_TRUE(testing_support::ReadBytes(dir / L"system.ini", victim));
    EXPECT_TRUE(written == ResourceBytes(uninstall::kServerListResourceId));
    EXPECT_EQ(victim, "someone else's file");
}

// ---- the temporary folder ---------------------------------------------------

std::wstring SystemTempPath() {
    wchar_t buffer[MAX_PATH + 1] = {};
    std::wstring path(buffer, ::GetTempPathW(MAX_PATH + 1, buffer));
    if (path.size() > 1 && path.back() == L'\\') path.pop_back();
    return path;
}

TEST(TempDirectoryTest, IsTheValueOfTempWhenItIsUsable) {
    ScratchDir dir(L"tmp");
    testing_support::ScopedEnvironment temp(L"TEMP", dir.Path());
    EXPECT_EQ(uninstall::TempDirectory(), dir.Path());
}

TEST(TempDirectoryTest, WithoutTempIsTheSystemsTemporaryFolderNeverTheRootOfTheCurrentDrive) {
    ScratchDir dir(L"tmp");
    testing_support::ScopedEnvironment other(L"TMP", dir.Path());
    testing_support::ScopedEnvironment restored(L"TEMP", L"");  // brings the real TEMP back at the end
    ::SetEnvironmentVariableW(L"TEMP", nullptr);
    const std::wstring unset = uninstall::TempDirectory();
    ::SetEnvironmentVariableW(L"TEMP", (L"C:\\" + std::wstring(300, L'x')).c_str());
    const std::wstring overlong = uninstall::TempDirectory();

    EXPECT_EQ(unset, dir.Path());
    EXPECT_EQ(unset, SystemTempPath());
    EXPECT_EQ(overlong, SystemTempPath());
}

TEST_F(ExtractResourceTest, BuiltInServerListNamesOnlyTheConfiguredHosts) {
    const std::string ini = ResourceBytes(uninstall::kServerListResourceId);
    EXPECT_NE(ini.find("[SubmitEventInst]"), std::string::npos);
    EXPECT_NE(ini.find("/launchersubmit/eventInfoSubmit"), std::string::npos);
    EXPECT_NE(ini.find("#SubmitUrl="), std::string::npos);
    EXPECT_NE(ini.find("WIN_8.1_SP0=630"), std::string::npos);
}

}  // namespace
