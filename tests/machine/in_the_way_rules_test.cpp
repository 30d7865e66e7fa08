#include "machine/in_the_way_rules.h"

#include <gtest/gtest.h>

namespace {

using machine::IsPathInsideFolder;
using machine::MayBeListed;
using machine::MergeProgram;
using machine::ParentIsFirstUninstaller;
using machine::ProcessFacts;
using machine::ProgramInTheWay;
using machine::ProgramName;
using machine::SearchingProcess;

TEST(InTheWayRules, PathsInsideTheFolderMatchWholeComponentsInAnyCase) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    };
    const Case cases[] = {
        {L"\\\\?\\C:\\Games\\X\\game.exe", L"\\\\?\\C:\\Games\\X", true},
        {L"\\\\?\\C:\\GAMES\\x\\Data\\a.pak", L"\\\\?\\c:\\games\\X", true},
        {L"\\\\?\\C:\\Games\\X", L"\\\\?\\C:\\Games\\X", true},  // the folder itself, held open
        {L"\\\\?\\C:\\Games\\X\\", L"C:\\Games\\X\\", true},
        {L"C:\\Games\\X\\game.exe", L"\\\\?\\C:\\Games\\X", true},  // one side without the long-path prefix
        {L"\\\\?\\C:\\Games\\Xtra\\game.exe", L"\\\\?\\C:\\Games\\X", false},
        {L"\\\\?\\C:\\Games\\game.exe", L"\\\\?\\C:\\Games\\X", false},
        {L"\\\\?\\D:\\Games\\X\\game.exe", L"\\\\?\\C:\\Games\\X", false},
        {L"\\\\?\\UNC\\server\\share\\X\\a", L"\\\\server\\share\\X", true},
        {L"\\\\?\\C:\\Games\\X\\a", L"", false},
        {L"", L"\\\\?\\C:\\Games\\X", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPathInsideFolder(c.path, c.folder), c.inside) << c.path << L" in " << c.folder;
    }
}

TEST(InTheWayRules, AProgramIsNamedByItsDescriptionElseItsFileName) {
    EXPECT_EQ(ProgramName(L"Quorvane Launcher", L"C:\\G\\launcher.exe"), L"Quorvane Launcher");
    EXPECT_EQ(ProgramName(L"  Editor \t", L"C:\\G\\e.exe"), L"Editor");
    EXPECT_EQ(ProgramName(L"", L"C:\\G\\launcher.exe"), L"launcher.exe");
    EXPECT_EQ(ProgramName(L"   ", L"C:\\G\\launcher.exe"), L"launcher.exe");
    EXPECT_EQ(ProgramName(L"", L"tool.exe"), L"tool.exe");
}

TEST(InTheWayRules, NeitherTheUninstallerNorItsFirstProcessNorTheShellNorTheSystemIsListed) {
    const SearchingProcess self{100, 90, 80};
    const SearchingProcess selfWithoutParent{100, 0, 80};
    const SearchingProcess selfWithoutShell{100, 90, 0};
    struct Case {
        ProcessFacts process;
        SearchingProcess self;
        bool listed;
    };
    const Case cases[] = {
        {{200, 1, false}, self, true},
        {{100, 1, false}, self, false},              // this process
        {{90, 1, false}, self, false},               // the first uninstaller, not ended yet
        {{90, 1, false}, selfWithoutParent, true},   // a parent that is not the first uninstaller
        {{80, 1, false}, self, false},               // the desktop's shell
        {{80, 1, false}, selfWithoutShell, true},    // no shell window: an id like any other
        {{0, 1, false}, selfWithoutShell, false},    // no shell is not process 0's pass
        {{200, 0, false}, self, false},              // session 0
        {{200, 1, true}, self, false},               // a system account
        {{0, 1, false}, self, false},                // the idle process
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayBeListed(c.process, c.self), c.listed) << c.process.processId;
    }
}

TEST(InTheWayRules, TheParentIsTheFirstUninstallerOnlyWhenNamedLikeUsAndStartedBefore) {
    const std::wstring own = L"C:\\users\\p\\AppData\\Local\\uninst.exe";
    EXPECT_TRUE(ParentIsFirstUninstaller(L"C:\\Games\\X\\uninst.exe", own, 10, 20));
    EXPECT_TRUE(ParentIsFirstUninstaller(L"C:\\Games\\X\\UNINST.EXE", own, 20, 20));
    EXPECT_FALSE(ParentIsFirstUninstaller(L"C:\\windows\\explorer.exe", own, 10, 20));
    EXPECT_FALSE(ParentIsFirstUninstaller(L"C:\\Games\\X\\uninst.exe", own, 30, 20));  // an id given again
    EXPECT_FALSE(ParentIsFirstUninstaller(L"C:\\Games\\X\\uninst.exe", own, 0, 20));
    EXPECT_FALSE(ParentIsFirstUninstaller(L"", own, 10, 20));
}

TEST(InTheWayRules, AProgramFoundTwiceIsListedOnceWithWhatBothFound) {
    std::vector<ProgramInTheWay> programs;
    ProgramInTheWay runs{7, 1000, L"Game", L"C:\\G\\game.exe", true, false};
    ProgramInTheWay holds{7, 1000, L"", L"", false, true};
    ProgramInTheWay sameIdLater{7, 2000, L"Other", L"C:\\o.exe", false, true};
    MergeProgram(programs, runs);
    MergeProgram(programs, holds);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_TRUE(programs[0].runsFromFolder);
    EXPECT_TRUE(programs[0].holdsFile);
    EXPECT_EQ(programs[0].name, L"Game");
    MergeProgram(programs, sameIdLater);
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1].name, L"Other");
}

}  // namespace
