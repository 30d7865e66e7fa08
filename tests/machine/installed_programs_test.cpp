/*
 * Checks how installed programs are read from the registry's uninstall keys: which key names are
 * passed over, what reaches the list and in which order, and how a lookup by part of a name fills
 * a map of versions. The scan tests write real entries through ScopedRegistryEntries, call Scan
 * afterwards, and have the entries taken out again when that object goes out of scope. The
 * machine's own programs may be in the list too, so OwnEntries picks out the test's keys before
 * contents are compared. The lookup tests share a fixture that adds its entries first and then
 * scans.
 */
#include <gtest/gtest.h>

#include <set>

#include "machine/installed_programs.h"
#include "tests/support/test_registry.h"

namespace {

using machine::CInstalledProgramList;
using machine::ProgramVersions;
using testing_support::ScopedRegistryEntries;
using testing_support::kUninstallRoots;

struct NameCase {
    const wchar_t* keyName;
    bool skipped;
};

// Three beginnings are skipped: KB with a digit after it, an underscore, and an empty pair of
// braces. Case counts and so does the digit, so KB0 is skipped while kb2999226, KBX and plain KB
// stay.
TEST(IsSkippedProgramKeyName, SkipsSetupUpdateAndEmptyBraceNames) {
    const NameCase cases[] = {
        {L"KB2999226", true},  {L"KB0", true},       {L"_Setup", true},   {L"_", true},
        {L"KBX", false},       {L"kb2999226", false}, {L"Kb2", false},    {L"KB", false},
        {L"XKB2", false},      {L"{}", true},         {L"{}Tool", true},  {L"{", false},
        {L"{6F1A2B3C-0000-1111-2222-333344445555}", false},  // product codes stay
        {L"Quorvane", false},  {L"", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(machine::IsSkippedProgramKeyName(c.keyName), c.skipped) << c.keyName;
}

// Our own entries of a scan, in list order, as "key=display name=version".
std::vector<std::wstring> OwnEntries(const CInstalledProgramList& list, const std::set<std::wstring>& keyNames) {
    std::vector<std::wstring> entries;
    for (const machine::InstalledProgram& program : list.Programs()) {
        // The set compares exactly, so KB2999226 and kb2999226 are different names here. A key
        // found under two roots gives two texts.
        if (keyNames.count(program.keyName) != 0) {
            entries.push_back(program.keyName + L"=" + program.displayName + L"=" + program.displayVersion);
        }
    }
    return entries;
}

TEST(InstalledProgramScan, SkipsUpdateAndSetupKeysAndDropsEmptyDisplayNames) {
    ScopedRegistryEntries entries;
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"KB2999226", {{L"DisplayName", L"Update for Windows"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"_Setup", {{L"DisplayName", L"Setup helper"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"KBX", {{L"DisplayName", L"KBX Tool"}, {L"DisplayVersion", L"1.0"}}));
    // Registry key names ignore case, so this one goes under another root: next to KB2999226 in
    // root 1 it would be the same key.
    ASSERT_TRUE(entries.Add(kUninstallRoots[3].hive, kUninstallRoots[3].path, L"kb2999226", {{L"DisplayName", L"Lower kb"}, {L"DisplayVersion", L"2.0"}}));
    // An empty DisplayName drops the entry even though its version, publisher and uninstall
    // command are filled in.
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestEmptyName",
                            {{L"DisplayName", L""}, {L"DisplayVersion", L"3.0"}, {L"Publisher", L"Quorvane"},
                             {L"UninstallString", L"C:\\Game\\uninst.exe"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestNoName", {{L"DisplayVersion", L"4.0"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"{6F1A2B3C-0000-1111-2222-333344445555}",
                            {{L"DisplayName", L"Product In Braces"}}));

    CInstalledProgramList list;
    list.Scan();
    // Three of the seven keys remain. The two from root 1 come before the one from root 3, and the
    // product in braces has no DisplayVersion, so its text ends with a bare equals sign.
    EXPECT_EQ(OwnEntries(list, {L"KB2999226", L"_Setup", L"KBX", L"kb2999226", L"UninstTestEmptyName",
                                L"UninstTestNoName", L"{6F1A2B3C-0000-1111-2222-333344445555}"}),
              (std::vector<std::wstring>{L"KBX=KBX Tool=1.0",
                                         L"{6F1A2B3C-0000-1111-2222-333344445555}=Product In Braces=",
                                         L"kb2999226=Lower kb=2.0"}));
}

TEST(InstalledProgramScan, ListsAProgramOnceForEveryRootItIsFoundUnderInRootOrder) {
    ScopedRegistryEntries entries;
    // Under the machine roots one name, written under both (a 32-bit program
    // on 64-bit Windows sees both roots as one key, and so lists it twice too).
    ASSERT_TRUE(entries.Add(kUninstallRoots[0].hive, kUninstallRoots[0].path, L"UninstTestMachine", {{L"DisplayName", L"Machine Wide"}, {L"DisplayVersion", L"1"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[2].hive, kUninstallRoots[2].path, L"UninstTestMachine", {{L"DisplayName", L"Machine Wide"}, {L"DisplayVersion", L"1"}}));
    // The user entries differ in version, 2 under root 1 and 4 under root 3, so the expected order
    // shows which root each came from.
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestUser", {{L"DisplayName", L"Per User"}, {L"DisplayVersion", L"2"}}));
    ASSERT_TRUE(entries.Add(kUninstallRoots[3].hive, kUninstallRoots[3].path, L"UninstTestUser", {{L"DisplayName", L"Per User"}, {L"DisplayVersion", L"4"}}));

    CInstalledProgramList list;
    list.Scan();
    EXPECT_EQ(OwnEntries(list, {L"UninstTestMachine", L"UninstTestUser"}),
              (std::vector<std::wstring>{L"UninstTestMachine=Machine Wide=1", L"UninstTestUser=Per User=2",
                                         L"UninstTestMachine=Machine Wide=1", L"UninstTestUser=Per User=4"}));
}

TEST(InstalledProgramScan, ASecondScanLeavesTheSameList) {
    ScopedRegistryEntries entries;
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestTwice", {{L"DisplayName", L"Twice"}}));
    CInstalledProgramList list;
    list.Scan();
    const std::vector<std::wstring> first = OwnEntries(list, {L"UninstTestTwice"});
    // The whole list is counted as well. If Scan added to the old list instead of replacing it,
    // this total would double and UninstTestTwice would appear twice.
    const size_t count = list.Programs().size();
    list.Scan();
    EXPECT_EQ(OwnEntries(list, {L"UninstTestTwice"}), first);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(list.Programs().size(), count);
}

// The registry itself ignores case, so the zeros for the lower-case and mixed-case hive names come
// from the list's own exact match on the root text. A hive with nothing after it, and a path that
// does not exist, also give no entry.
TEST(InstalledProgramScan, OnlyExactHiveNamesWithASubkeyPathAreScanned) {
    ScopedRegistryEntries entries;
    ASSERT_TRUE(entries.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestHive", {{L"DisplayName", L"Hive Test"}}));
    const std::wstring subPath = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    struct RootCase {
        std::wstring root;
        size_t found;
    } cases[] = {
        {L"HKEY_CURRENT_USER" + subPath, 1},
        {L"hkey_current_user" + subPath, 0},
        {L"HKEY_Current_User" + subPath, 0},
        {L"HKEY_USERS" + subPath, 0},
        {L"HKEY_CURRENT_USER", 0},
        {L"HKEY_CURRENT_USER\\SOFTWARE\\UninstMachineTestsMissing", 0},
    };
    for (const RootCase& c : cases) {
        CInstalledProgramList list({c.root});
        list.Scan();
        EXPECT_EQ(OwnEntries(list, {L"UninstTestHive"}).size(), c.found) << c.root;
    }
}

// Two entries share the display name QQ, with version 8.1 under root 1 and 9.9 under root 3, and a
// third has QQ inside a longer name. That gives the lookups both a duplicate and a partial match.
class FindByNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(entries_.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestQQ", {{L"DisplayName", L"QQ"}, {L"DisplayVersion", L"8.1"}}));
        ASSERT_TRUE(entries_.Add(kUninstallRoots[1].hive, kUninstallRoots[1].path, L"UninstTestQQMusic",
                                 {{L"DisplayName", L"Tencent QQ Music"}, {L"DisplayVersion", L"12.0"}}));
        ASSERT_TRUE(entries_.Add(kUninstallRoots[3].hive, kUninstallRoots[3].path, L"UninstTestQQLater", {{L"DisplayName", L"QQ"}, {L"DisplayVersion", L"9.9"}}));
        list_.Scan();
    }
    ScopedRegistryEntries entries_;
    CInstalledProgramList list_;
};

// The fragment qq is found in both "qq" and "tencent qq music". Root 1 is listed before root 3, so
// 8.1 enters the map first and 9.9 does not replace it.
TEST_F(FindByNameTest, MatchesLowerCasedDisplayNamesAndKeepsTheFirstVersion) {
    ProgramVersions found;
    EXPECT_TRUE(list_.FindByName(found, L"qq"));
    EXPECT_EQ(found, (ProgramVersions{{L"QQ", L"8.1"}, {L"Tencent QQ Music", L"12.0"}}));
}

// FindByName adds to the map it is given and does not clear it, so one map can gather several
// lookups. A name already present wins: QQ keeps 0.1 although the list holds 8.1 and 9.9.
TEST_F(FindByNameTest, AnEarlierEntryOfTheMapKeepsItsVersion) {
    ProgramVersions found{{L"QQ", L"0.1"}};
    EXPECT_TRUE(list_.FindByName(found, L"qq music"));
    EXPECT_TRUE(list_.FindByName(found, L"qq"));
    EXPECT_EQ(found, (ProgramVersions{{L"QQ", L"0.1"}, {L"Tencent QQ Music", L"12.0"}}));
}

// The fragment is not lower-cased, so callers have to pass it in lower case. The result is still
// true: it does not mean that something was found.
TEST_F(FindByNameTest, AnUpperCaseFragmentMatchesNothing) {
    ProgramVersions found;
    EXPECT_TRUE(list_.FindByName(found, L"QQ"));
    EXPECT_TRUE(found.empty());
}

// Every name contains the empty text, so such a lookup would match the whole list. It returns
// false instead, which sets it apart from a search without matches.
TEST_F(FindByNameTest, AnEmptyFragmentIsRefusedAndLeavesTheMapAlone) {
    ProgramVersions found{{L"Kept", L"1"}};
    EXPECT_FALSE(list_.FindByName(found, L""));
    EXPECT_EQ(found, (ProgramVersions{{L"Kept", L"1"}}));
}

TEST(ScopedRegistryEntries, RemovesTheEntriesAndTheParentsItCreated) {
    const std::wstring parent = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // Noted before anything is added, because the key may already be there for other reasons. In
    // that case it has to survive the cleanup.
    const bool parentExisted = testing_support::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\WOW6432Node");
    {
        ScopedRegistryEntries entries;
        ASSERT_TRUE(entries.Add(HKEY_CURRENT_USER, parent, L"UninstTestGone", {{L"DisplayName", L"Gone"}}));
        EXPECT_TRUE(testing_support::KeyExists(HKEY_CURRENT_USER, parent + L"\\UninstTestGone"));
    }
    EXPECT_FALSE(testing_support::KeyExists(HKEY_CURRENT_USER, parent + L"\\UninstTestGone"));
    EXPECT_EQ(testing_support::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\WOW6432Node"), parentExisted);
}

TEST(GetIEVersion, ReadsTheVersionOfTheInternetExplorerKey) {
    wchar_t expected[256] = {};
    // RegGetValueW counts the buffer in bytes, not characters, so sizeof is the right measure for
    // this wide array.
    DWORD size = sizeof expected;
    const bool present = ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version",
                                        RRF_RT_REG_SZ, nullptr, expected, &size) == ERROR_SUCCESS;
    std::wstring version = L"unchanged";
    EXPECT_EQ(machine::GetIEVersion(version), present);
    // The test holds with or without the value in the registry: when it cannot be read, the
    // caller's text has to stay as it was.
    EXPECT_EQ(version, present ? std::wstring(expected) : L"unchanged");
}

}  // namespace
