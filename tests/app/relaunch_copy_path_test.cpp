#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "app/relaunch.h"
#include "base/file_io.h"

namespace {

std::wstring LocalAppData() { return base::SpecialFolderPath(CSIDL_LOCAL_APPDATA, true); }

struct PlaceCase {
    int place;
    const wchar_t* name;  // nullptr: no such place
};

class RelaunchCopyPathTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(RelaunchCopyPathTest, NamesTheCopyInTheLocalApplicationDataFolder) {
    const std::wstring folder = LocalAppData();
    ASSERT_FALSE(folder.empty());
    const std::wstring expected = GetParam().name == nullptr ? L"" : folder + L"\\" + GetParam().name;
    EXPECT_EQ(app::RelaunchCopyPath(GetParam().place), expected);
}

INSTANTIATE_TEST_SUITE_P(Places, RelaunchCopyPathTest,
                         ::testing::Values(PlaceCase{1, L"uninst.exe"}, PlaceCase{2, L"uninst-2.exe"},
                                           PlaceCase{app::kRelaunchCopyPlaces, L"uninst-9.exe"},
                                           PlaceCase{0, nullptr}, PlaceCase{app::kRelaunchCopyPlaces + 1, nullptr}),
                         [](const auto& info) { return "Place" + std::to_string(info.param.place); });

}  // namespace
