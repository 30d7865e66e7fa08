// Whether an open file lies inside a folder by the name the system keeps for
// it: the rules on the names as text, then the names of real files.
#include "machine/object_names.h"

#include <gtest/gtest.h>

#include "base/unique_handle.h"
#include "machine/process_identity.h"
#include "tests/support/test_files.h"

namespace {

using machine::FolderObjectNames;
using machine::ObjectNameIsInsideFolder;
using machine::SplitFolderObjectName;

TEST(ObjectNames, TheFolderIsSplitAtItsVolumeAndKnownByBothNamesOfEachComponent) {
    struct Case {
        const wchar_t* objectName;
        const wchar_t* pathBelowVolume;
        const wchar_t* shortPath;
        FolderObjectNames expected;
    };
    const Case cases[] = {
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane Star", L"\\Games\\Quorvane Star", L"C:\\GAMES\\QUORVA~1",
         {L"\\Device\\HarddiskVolume3", {L"Games", L"Quorvane Star"}, {L"GAMES", L"QUORVA~1"}}},
        {L"\\??\\C:\\users\\me\\Game", L"\\users\\me\\Game", L"\\\\?\\C:\\users\\me\\Game",
         {L"\\??\\C:", {L"users", L"me", L"Game"}, {L"users", L"me", L"Game"}}},
        // a game installed on a drive of its own
        {L"\\??\\D:\\", L"\\", L"D:\\", {L"\\??\\D:", {}, {}}},
        // the short path could not be read: each component by its long name only
        {L"\\??\\C:\\Quorvane Star", L"\\Quorvane Star", L"", {L"\\??\\C:", {L"Quorvane Star"}, {L"Quorvane Star"}}},
        // a name that does not end with the path below the volume is not split at all
        {L"\\Device\\HarddiskVolume5\\Game", L"\\mnt\\vol\\Game", L"C:\\mnt\\vol\\Game", {}},
        {L"\\??\\C:\\Game", L"Game", L"C:\\Game", {}},
        {L"", L"\\Game", L"C:\\Game", {}},
    };
    for (const Case& c : cases) {
        // Three rows expect an empty result. In one the object name does not contain the mnt\vol
        // part, in another the path lacks its leading backslash, so that "Game" alone is not
        // accepted as an ending, and in the last the object name itself is empty.
        const FolderObjectNames split = SplitFolderObjectName(c.objectName, c.pathBelowVolume, c.shortPath);
        EXPECT_EQ(split.volume, c.expected.volume) << c.objectName;
        EXPECT_EQ(split.longNames, c.expected.longNames) << c.objectName;
        EXPECT_EQ(split.shortNames, c.expected.shortNames) << c.objectName;
    }
}

// The volume must match as a whole, then each component in turn by its long or its short name. So
// "Games\quorva~1" is inside although it mixes the two forms, while "Quorvane Star2", "QUORVA~12"
// and "HarddiskVolume30" are not, because they only begin with the right text.
TEST(ObjectNames, AFileIsInsideByWholeComponentsInAnyCaseAndByEitherName) {
    const FolderObjectNames folder{L"\\Device\\HarddiskVolume3", {L"Games", L"Quorvane Star"}, {L"GAMES", L"QUORVA~1"}};
    const FolderObjectNames driveRoot{L"\\??\\D:", {}, {}};
    struct Case {
        const wchar_t* objectName;
        // A reference, so that the rows share the two folders above. The last row binds a
        // temporary, which lives as long as the array because the row is initialised with braces.
        const FolderObjectNames& folder;
        bool inside;
    };
    const Case cases[] = {
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane Star\\data.pak", folder, true},
        {L"\\DEVICE\\harddiskvolume3\\games\\QUORVANE STAR\\Data\\a.pak", folder, true},
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane Star", folder, true},  // the folder itself, held open
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane Star\\", folder, true},
        {L"\\Device\\HarddiskVolume3\\GAMES\\QUORVA~1\\data.pak", folder, true},  // opened by its 8.3 names
        {L"\\Device\\HarddiskVolume3\\Games\\quorva~1\\data.pak", folder, true},
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane Star2\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume3\\Games\\QUORVA~12\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume3\\Games\\QUORVA~2\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume3\\Games\\Quorvane", folder, false},
        {L"\\Device\\HarddiskVolume3\\Games\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume3\\Games", folder, false},
        {L"\\Device\\HarddiskVolume30\\Games\\Quorvane Star\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume4\\Games\\Quorvane Star\\data.pak", folder, false},
        {L"\\Device\\HarddiskVolume3\\Other\\Games\\Quorvane Star\\data.pak", folder, false},
        {L"", folder, false},
        {L"\\??\\D:\\game.exe", driveRoot, true},
        {L"\\??\\D:", driveRoot, true},
        {L"\\??\\D:Game\\game.exe", driveRoot, false},
        {L"\\??\\C:\\game.exe", driveRoot, false},
        {L"\\??\\C:\\game.exe", FolderObjectNames{}, false},  // a folder that could not be named
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectNameIsInsideFolder(c.objectName, c.folder), c.inside) << c.objectName;
    }
}

// Real files: a folder and a sibling whose name begins with the folder's,
// the folder named by its final path.
class ObjectNamesOfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::MakeDirectories(root_ / L"Quorvane Game\\Data"));
        ASSERT_TRUE(testing_support::MakeDirectories(root_ / L"Quorvane Game2"));
        ASSERT_TRUE(testing_support::WriteBytes(root_ / L"Quorvane Game\\Data\\a.pak", "pak"));
        ASSERT_TRUE(testing_support::WriteBytes(root_ / L"Quorvane Game2\\a.pak", "pak"));
        // Done last, since the folder must exist before the system can be asked for its name.
        folder_ = machine::FolderObjectNamesOf(machine::FinalPathOfName(root_ / L"Quorvane Game"));
    }
    static std::wstring NameOf(const std::wstring& path) {
        // Access 0 is enough to ask for a name and does not need read rights to the contents.
        // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder, and some of the paths passed in
        // are folders.
        const base::unique_hfile file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        // An empty text means the file could not be opened or named. The handle stays open until
        // the name has been read.
        return file ? machine::ObjectNameOf(file.get()) : std::wstring();
    }

    testing_support::ScratchDir root_{L"names"};
    FolderObjectNames folder_;
};

TEST_F(ObjectNamesOfFiles, TheFolderIsNamedDownToItsOwnComponent) {
    ASSERT_FALSE(folder_.volume.empty());
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // split.
    ASSERT_FALSE(folder_.longNames.empty());
    EXPECT_EQ(folder_.longNames.back(), L"Quorvane Game");
    // The two lists are compared component by component, so they need equal lengths even where a
    // component has no separate short name.
    EXPECT_EQ(folder_.shortNames.size(), folder_.longNames.size());
}

TEST_F(ObjectNamesOfFiles, FilesInsideTheFolderAreInsideAndTheSiblingsAreNot) {
    struct Case {
        std::wstring path;
        bool inside;
    };
    wchar_t shortPath[MAX_PATH] = {};
    // GetShortPathNameW needs an existing file, which SetUp has written. On a volume without 8.3
    // names it gives back the long ones, and the expected answer stays the same.
    ASSERT_GT(::GetShortPathNameW((root_ / L"Quorvane Game\\Data\\a.pak").c_str(), shortPath, MAX_PATH), 0u);
    const Case cases[] = {
        {root_ / L"Quorvane Game\\Data\\a.pak", true},
        {root_ / L"QUORVANE GAME\\data\\A.PAK", true},
        {shortPath, true},
        {root_ / L"Quorvane Game", true},
        {root_ / L"Quorvane Game2\\a.pak", false},
        {root_ / L"Quorvane Game2", false},
        {root_.Path(), false},
    };
    for (const Case& c : cases) {
        const std::wstring name = NameOf(c.path);
        // An empty name counts as outside, so without this stop a file that failed to open would
        // pass the rows that expect false.
        ASSERT_FALSE(name.empty()) << c.path;
        EXPECT_EQ(ObjectNameIsInsideFolder(name, folder_), c.inside) << c.path << L" named " << name;
    }
}

}  // namespace
