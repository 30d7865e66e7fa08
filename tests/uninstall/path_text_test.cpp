/*
 * Fixes the rules for reading a path as text: whether it depends on a current drive or folder,
 * whether it names a root, which folders hold it, and when two spellings are the same path. Each
 * of the first three tests runs a table of literal paths through one function and prints the path
 * of a failing row. The tests create none of these paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/path_text.h"

namespace {

struct QualifiedCase {
    const wchar_t* path;
    bool fullyQualified;
};

TEST(IsFullyQualifiedPathTest, OnlyPathsThatNeedNoCurrentDriveOrFolder) {
    const QualifiedCase cases[] = {
        {L"C:\\Games\\X", true},  {L"d:/games", true},          {L"C:\\", true},
        {L"\\\\srv\\share", true}, {L"\\\\srv\\share\\g", true}, {L"\\\\?\\C:\\g", true},
        {L"\\\\.\\C:\\g", true},   {L"", false},                 {L"Games", false},
        {L".\\Games", false},      {L"..\\Games", false},        {L"C:", false},
        {L"C:Games", false},       {L"\\Games", false},          {L"/Games", false},
        {L"\\\\srv", false},       {L"\\\\srv\\", false},        {L"\\\\?\\", false},
        {L"\"C:\\Games\"", false}, {L"1:\\Games", false},
    };
    for (const QualifiedCase& c : cases) {
        EXPECT_EQ(uninstall::IsFullyQualifiedPath(c.path), c.fullyQualified) << ::testing::PrintToString(c.path);
    }
}

TEST(IsRootPathTest, RootsByTextIncludingTheDeviceFormsOfADrive) {
    // The struct is reused here, and its flag now holds the answer expected of IsRootPath. D:
    // alone is no root, but \\?\D: is one, because the device form names the volume.
    const QualifiedCase cases[] = {
        {L"C:\\", true},          {L"c:/", true},              {L"\\\\srv\\share", true},
        {L"\\\\srv\\share\\", true}, {L"\\\\?\\D:", true},          {L"\\\\.\\D:", true},
        {L"\\\\?\\D:\\", true},       {L"\\\\.\\D:\\", true},          {L"\\\\?\\d:\\\\", true},
        {L"\\\\.\\d:/", true},        {L"\\\\?\\Volume{0b1e}", true}, {L"\\\\?\\UNC\\srv\\share", true},
        {L"C:\\Games", false},    {L"\\\\?\\D:\\Game", false},     {L"\\\\.\\D:\\Game", false},
        {L"\\\\srv\\share\\g", false}, {L"D:", false},                {L"\\\\?\\", false},
        {L"", false},
    };
    for (const QualifiedCase& c : cases) {
        EXPECT_EQ(uninstall::IsRootPath(c.path), c.fullyQualified) << ::testing::PrintToString(c.path);
    }
}

struct AncestorCase {
    const wchar_t* path;
    std::vector<std::wstring> ancestors;
};

TEST(AncestorPathsTest, EveryHoldingFolderNearestFirstUpToTheRoot) {
    const AncestorCase cases[] = {
        {L"C:\\users\\me\\Desktop", {L"C:\\users\\me", L"C:\\users", L"C:\\"}},
        {L"C:/users//me/", {L"C:\\users", L"C:\\"}},
        {L"C:\\", {}},
        {L"C:\\Windows", {L"C:\\"}},
        {L"\\\\srv\\share\\a\\b", {L"\\\\srv\\share\\a", L"\\\\srv\\share\\"}},
        {L"\\\\srv\\share", {}},
        {L"\\\\?\\C:\\users\\Public", {L"\\\\?\\C:\\users", L"\\\\?\\C:\\"}},
        {L"\\\\?\\UNC\\srv\\share\\a", {L"\\\\?\\UNC\\srv\\share\\"}},
        {L"users\\me", {}},
        {L"", {}},
    };
    for (const AncestorCase& c : cases) {
        EXPECT_EQ(uninstall::AncestorPaths(c.path), c.ancestors) << ::testing::PrintToString(c.path);
    }
}

TEST(SamePathTextTest, IgnoresCaseTrailingSeparatorsAndSlashDirection) {
    EXPECT_TRUE(uninstall::SamePathText(L"C:\\", L"c:"));
    EXPECT_TRUE(uninstall::SamePathText(L"Q:\\", L"q:/"));
    EXPECT_TRUE(uninstall::SamePathText(L"C:\\Mnt\\Vol\\", L"c:/mnt/vol"));
    EXPECT_FALSE(uninstall::SamePathText(L"C:\\Mnt\\Vol\\Game", L"C:\\Mnt\\Vol\\"));
    EXPECT_FALSE(uninstall::SamePathText(L"C:\\Games", L"D:\\Games"));
}

}  // namespace
