/*
 * Checks which shortcuts and registry keys an uninstall deletes, and above all what it leaves
 * alone. The first half compares planned steps and name checks as plain values, without touching
 * the disk. The rest works on the real machine-wide registry and the all-users desktop and Start
 * menu, so it needs the right to write there. Those tests plant their own items under unique
 * names, run the removal, check what is gone and what stays, and then tidy up. Helper objects
 * remove planted items in their destructors, so their order of declaration matters.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"
#include "uninstall/cleanup.h"

namespace uninstall {
// Lives in the namespace of ShortcutStep so that argument-dependent lookup finds it when the
// vectors of steps are compared.
bool operator==(const ShortcutStep& a, const ShortcutStep& b) {
    return a.kind == b.kind && a.folder == b.folder && a.relative == b.relative;
}
// GoogleTest finds this by argument-dependent lookup and prints a failed comparison as readable
// steps instead of raw bytes.
void PrintTo(const ShortcutStep& step, std::ostream* out) {
    *out << (step.kind == ShortcutStep::RemoveFile ? "file " : "folder ") << ::testing::PrintToString(step.folder)
         << " " << ::testing::PrintToString(step.relative);
}
}  // namespace uninstall

namespace {

using testing_support::CommonFolder;
using testing_support::CreateKey;
using testing_support::DeleteKeyTree;
using testing_support::KeyExists;
using testing_support::SetText;
using testing_support::ValueCount;
using testing_support::FileExists;
using testing_support::MakeDirectories;
using uninstall::ShortcutStep;

// ---- the order of the shortcut deletions ---------------------------------

struct StepsCase {
    // Becomes part of the test's name through the generator at the end of the suite, so it may
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::wstring> shortcuts;
    // The two folders are only text to ShortcutSteps, so "P:" and "D:" serve as short marks. An
    // empty string stands for a folder that could not be found, and drops the steps below it.
    const wchar_t* programs;
    const wchar_t* desktop;
    std::vector<ShortcutStep> steps;
};


class ShortcutStepsTest : public ::testing::TestWithParam<StepsCase> {};

// The vectors are compared element by element, so a right set of steps in a wrong order fails too.
TEST_P(ShortcutStepsTest, TriesTheNamesInOrder) {
    UninstallConfig config;
    config.chsName = L"Game";
    config.shortcuts = GetParam().shortcuts;
    EXPECT_EQ(uninstall::ShortcutSteps(config, GetParam().programs, GetParam().desktop), GetParam().steps);
}

// The steps that follow from the name "Game" alone. Both Start-menu files come before their
// folder, because Windows removes a folder only once it is empty. Elements 0 to 2 belong to the
// Start menu and element 3 to the desktop; the cases below pick them by index.
const ShortcutStep kGameSteps[] = {
    {ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\Game.lnk"},
    {ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\卸载Game.lnk"},
    {ShortcutStep::RemoveFolder, L"P:", L"Quorvane\\Game"},
    {ShortcutStep::RemoveFile, L"D:", L"Game.lnk"},
};

// Listed entries come ahead of the standard names, each tried on the desktop and then in the Start
// menu. Two entries therefore give 2 * 2 + 4 = 8 steps. With one entry and no desktop folder, 1 +
// 3 = 4 remain; with no programs folder, 1 + 1 = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutStepsTest,
    ::testing::Values(
        StepsCase{"WithoutEntriesExactlyFourNames", {}, L"P:", L"D:", {std::begin(kGameSteps), std::end(kGameSteps)}},
        StepsCase{"EntriesFirstDesktopThenStartMenuInListOrder",
                  {L"Tools\\Editor.lnk", L"Play.LNK"},
                  L"P:",
                  L"D:",
                  {{ShortcutStep::RemoveFile, L"D:", L"Tools\\Editor.lnk"},
                   {ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\Tools\\Editor.lnk"},
                   {ShortcutStep::RemoveFile, L"D:", L"Play.LNK"},
                   {ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\Play.LNK"},
                   kGameSteps[0], kGameSteps[1], kGameSteps[2], kGameSteps[3]}},
        StepsCase{"NoDesktopFolderDropsTheDesktopSteps",
                  {L"Play.lnk"},
                  L"P:",
                  L"",
                  {{ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\Play.lnk"}, kGameSteps[0], kGameSteps[1],
                   kGameSteps[2]}},
        StepsCase{"NoProgramsFolderDropsTheStartMenuSteps",
                  {L"Play.lnk"},
                  L"",
                  L"D:",
                  {{ShortcutStep::RemoveFile, L"D:", L"Play.lnk"}, kGameSteps[3]}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- which configured names are used --------------------------------------

struct NameCase {
    const wchar_t* name;
    bool usable;
};

TEST(ConfinedNamesTest, ShortcutEntriesOnlyShortcutFilesBelowTheFolder) {
    // Beyond the ".." forms, many refused names are ones Win32 reads differently from how they
    // look. It drops trailing dots and spaces, so "x.lnk." would reach "x.lnk"; a colon marks a
    // drive or a stream; and device names such as "nul" count even with an extension. The accepted
    // rows show that the extension is matched without regard to case and that either separator,
    // even doubled, is fine.
    const NameCase cases[] = {
        {L"Play.lnk", true},
        {L"Play.LNK", true},
        {L"Site.Url", true},
        {L"Tools\\Editor.lnk", true},
        {L"Tools/Editor.lnk", true},
        {L"Tools\\\\Editor.lnk", true},
        {L"游戏\\启动.lnk", true},
        {L"", false},
        {L"Play", false},
        {L"Play.exe", false},
        {L"Play.lnk.txt", false},
        {L"..\\..\\..\\victim.txt", false},
        {L"..\\Documents\\x.lnk", false},
        {L"../x.lnk", false},
        {L"Tools\\..\\..\\x.lnk", false},
        {L".\\x.lnk", false},
        {L"...\\x.lnk", false},
        {L".. \\x.lnk", false},
        {L"Tools.\\x.lnk", false},
        {L"x.lnk.", false},
        {L"x.lnk ", false},
        {L"C:\\victim.lnk", false},
        {L"C:victim.lnk", false},
        {L"\\victim.lnk", false},
        {L"/victim.lnk", false},
        {L"\\\\server\\share\\x.lnk", false},
        {L"\\\\?\\C:\\x.lnk", false},
        {L"Play.lnk:stream", false},
        {L"Play:x.lnk", false},
        {L"nul.lnk", false},
        {L"NUL .lnk", false},
        {L"Tools\\con\\x.lnk", false},
        {L"aux.txt\\x.lnk", false},
        {L"com1.lnk", false},
        {L"LPT9.url", false},
        {L"conin$.lnk", false},
        {L"p*.lnk", false},
        {L"p?.lnk", false},
        {L"a\"b.lnk", false},
        {L"a<b.lnk", false},
        {L"a|b.lnk", false},
        {L"a\tb.lnk", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(uninstall::IsUsableShortcutEntry(c.name), c.usable) << ::testing::PrintToString(std::wstring(c.name));
    }
}

// The name may hold folder parts but must not climb. "Game\..\.." goes down one level and up two,
// which ends above the maker's folder. "com10" is accepted because the reserved port names have a
// single digit.
TEST(ConfinedNamesTest, ChsNameOnlyAPlainNameOrAPathThatStaysBelowTheMakersFolder) {
    const NameCase cases[] = {
        {L"测试游戏", true},      {L"My Game 2", true},       {L"Series\\Game", true}, {L"Series/Game", true},
        {L"Game.v2", true},       {L"com10", true},           {L"", false},             {L"..", false},
        {L".", false},            {L"..\\Victim", false},    {L"../Victim", false},     {L"Game\\..\\..", false},
        {L"C:\\Victim", false},  {L"\\Victim", false},      {L"Game:x", false},       {L"nul", false},
        {L"Game.", false},        {L"Game ", false},          {L"Game\\", false},      {L"a*b", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(uninstall::IsUsableShortcutFolderName(c.name), c.usable)
            << ::testing::PrintToString(std::wstring(c.name));
    }
}

// The registry separates keys by backslash only, so "a/b" is one legal key name while "Game\" is
// not. An empty name is refused because the maker's path with nothing appended is the maker's own
// key.
TEST(ConfinedNamesTest, EnNameOnlyOneKeyName) {
    const NameCase cases[] = {
        {L"TestGame", true},         {L"Test Game 2", true},  {L"Game.v2", true},  {L"a/b", true},
        {L"", false},                {L".", false},           {L"..", false},     {L"OtherGame\\Details", false},
        {L"..\\OtherGame", false},  {L"\\", false},         {L"Game\\", false}, {L"\\Game", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(uninstall::IsUsableRegistryKeyName(c.name), c.usable)
            << ::testing::PrintToString(std::wstring(c.name));
    }
}

TEST(ConfinedNamesTest, SeparatorsNormalised) {
    // Each run of separators of either kind becomes one backslash, and a trailing one is kept:
    // "a//b" gives "a\b", and the final "c/" gives "c\".
    EXPECT_EQ(uninstall::NormalizedSeparators(L"a//b\\\\c/"), L"a\\b\\c\\");
    EXPECT_EQ(uninstall::NormalizedSeparators(L""), L"");
}

TEST(ShortcutStepsHostileTest, UnusableEntriesAreDroppedAndTheRestRuns) {
    UninstallConfig config;
    config.chsName = L"Game";
    // Only the second of the four entries is usable. It gives two steps, followed by the four
    // standard ones, so a refused entry must not end the loop over the list.
    config.shortcuts = {L"..\\..\\..\\victim.txt", L"Tools\\Editor.lnk", L"..\\Documents\\x.lnk", L"C:\\x.lnk"};
    EXPECT_EQ(uninstall::ShortcutSteps(config, L"P:", L"D:"),
              (std::vector<ShortcutStep>{{ShortcutStep::RemoveFile, L"D:", L"Tools\\Editor.lnk"},
                                         {ShortcutStep::RemoveFile, L"P:", L"Quorvane\\Game\\Tools\\Editor.lnk"},
                                         kGameSteps[0], kGameSteps[1], kGameSteps[2], kGameSteps[3]}));
}

TEST(ShortcutStepsHostileTest, UnusableChsNameDropsTheStartMenuStepsAndItsDesktopShortcut) {
    UninstallConfig config;
    config.shortcuts = {L"Tools\\Editor.lnk"};
    // The standard desktop shortcut is built from chsName as well, so it goes together with the
    // Start-menu steps. The listed entry does not depend on chsName on the desktop side, and that
    // one step is left.
    for (const wchar_t* chsName : {L"..\\Victim", L"", L"..", L"C:\\Victim", L"Game\\..\\.."}) {
        config.chsName = chsName;
        EXPECT_EQ(uninstall::ShortcutSteps(config, L"P:", L"D:"),
                  (std::vector<ShortcutStep>{{ShortcutStep::RemoveFile, L"D:", L"Tools\\Editor.lnk"}}))
            << ::testing::PrintToString(std::wstring(chsName));
    }
}

TEST(ShortcutStepsHostileTest, ChsNameWithAFolderPartStaysBelowTheMakersFolder) {
    UninstallConfig config;
    config.chsName = L"Series/Game";
    // The name is used twice, as the folder and again as the file name, hence "Series\Game" below
    // "Series\Game". The uninstall prefix goes in front of the whole name, not its last part. The
    // slash in the config comes out as a backslash.
    const std::wstring programs = L"Quorvane\\Series\\Game";
    EXPECT_EQ(uninstall::ShortcutSteps(config, L"P:", L"D:"),
              (std::vector<ShortcutStep>{{ShortcutStep::RemoveFile, L"P:", programs + L"\\Series\\Game.lnk"},
                                         {ShortcutStep::RemoveFile, L"P:", programs + L"\\卸载Series\\Game.lnk"},
                                         {ShortcutStep::RemoveFolder, L"P:", programs},
                                         {ShortcutStep::RemoveFile, L"D:", L"Series\\Game.lnk"}}));
}

// ---- registry --------------------------------------------------------------

void FillFourValues(HKEY key) {
    // An ASSERT here returns from this helper only, and the calling test goes on; the value counts
    // checked later would then show the missing values.
    ASSERT_TRUE(SetText(key, L"DisplayName", L"测试游戏"));
    ASSERT_TRUE(SetText(key, L"UninstallString", L"C:\\Game\\uninst.exe"));
    // The empty name is the key's default value. It counts as a value like the others, so the
    // removal has to find and delete it too.
    ASSERT_TRUE(SetText(key, L"", L"default value"));
    const DWORD one = 1;
    ASSERT_EQ(::RegSetValueExW(key, L"NoModify", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)),
              ERROR_SUCCESS);
}

// Both paths end with a backslash so that a name can be appended directly.
const std::wstring kListKey = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::wstring kMakerKey = L"SoftWare\\Quorvane\\";

TEST(RemoveRegistryEntriesTest, GameKeyWithoutSubkeysIsDeletedAndKeyWithSubkeyIsEmptiedButStays) {
    const std::wstring enName = testing_support::UniqueName(L"EngineGame");
    {
        // These handles close at the end of the block, before the removal. Windows keeps a deleted
        // key around until its last handle is closed, so an open handle could blur the later
        // checks.
        base::unique_hkey listGame = CreateKey(kListKey + enName);
        base::unique_hkey makerGame = CreateKey(kMakerKey + enName);
        ASSERT_TRUE(listGame && makerGame);
        FillFourValues(listGame.get());
        FillFourValues(makerGame.get());
        // The subkey exists only under the maker's path. That gives the two cases of the test: the
        // key in the uninstall list can go, while this one can only lose its values.
        base::unique_hkey sub = CreateKey(kMakerKey + enName + L"\\Settings");
        ASSERT_TRUE(sub && SetText(sub.get(), L"Volume", L"7"));
    }
    ASSERT_EQ(ValueCount(kListKey + enName), 4u);

    uninstall::RemoveRegistryEntries(enName);

    EXPECT_FALSE(KeyExists(kListKey + enName));
    EXPECT_TRUE(KeyExists(kMakerKey + enName));
    // The key survives without its four values, while the subkey keeps its single one: the removal
    // does not descend into subkeys.
    EXPECT_EQ(ValueCount(kMakerKey + enName), 0u);
    EXPECT_TRUE(KeyExists(kMakerKey + enName + L"\\Settings"));
    EXPECT_EQ(ValueCount(kMakerKey + enName + L"\\Settings"), 1u);
    EXPECT_TRUE(KeyExists(kMakerKey));
    EXPECT_TRUE(KeyExists(kListKey));

    // The emptied key and its subkey are left by design, so the test has to delete them itself.
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kMakerKey + enName);
}

TEST(RemoveRegistryEntriesTest, MakerKeyItselfIsNeverRemoved) {
    const std::wstring enName = testing_support::UniqueName(L"EngineLone");
    ASSERT_TRUE(CreateKey(kMakerKey + enName));
    // Removing the game's key must stop at that level and not move on to the parent, whatever else
    // the parent holds.
    uninstall::RemoveRegistryEntries(enName);
    EXPECT_FALSE(KeyExists(kMakerKey + enName));
    EXPECT_TRUE(KeyExists(kMakerKey));
}

TEST(RemoveRegistryEntriesTest, EmptyEnNameTouchesNoKey) {
    // An empty name appended to the maker's path gives the maker's own key. A marker value there
    // would be lost if the removal went ahead, so it shows whether the key was touched.
    const std::wstring marker = testing_support::UniqueName(L"EngineMarker");
    {
        base::unique_hkey maker = CreateKey(kMakerKey);
        ASSERT_TRUE(maker && SetText(maker.get(), marker.c_str(), L"stays"));
    }
    uninstall::RemoveRegistryEntries(L"");
    base::unique_hkey maker = CreateKey(kMakerKey);
    ASSERT_TRUE(maker);
    // With no buffers passed, the query only asks whether the value exists.
    EXPECT_EQ(::RegQueryValueExW(maker.get(), marker.c_str(), nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    ::RegDeleteValueW(maker.get(), marker.c_str());
}

TEST(DeleteKeyValuesTest, ValuesThatCannotBeDeletedStayAndEveryOneIsTried) {
    const std::wstring enName = testing_support::UniqueName(L"EngineReadOnly");
    {
        base::unique_hkey key = CreateKey(kMakerKey + enName);
        ASSERT_TRUE(key);
        FillFourValues(key.get());
    }
    {
        base::unique_hkey readOnly;
        // KEY_QUERY_VALUE lets the values be listed, but deleting one needs KEY_SET_VALUE. Each
        // deletion therefore fails, and DeleteKeyValues still has to come to an end instead of
        // retrying the same value forever.
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kMakerKey + enName).c_str(), 0, KEY_QUERY_VALUE,
                                  readOnly.put()),
                  ERROR_SUCCESS);
        uninstall::DeleteKeyValues(readOnly.get());
    }
    EXPECT_EQ(ValueCount(kMakerKey + enName), 4u);
    {
        base::unique_hkey writable = CreateKey(kMakerKey + enName);
        // The same call through a handle with write access empties the key, so it was the handle's
        // rights and not the values that kept them before.
        uninstall::DeleteKeyValues(writable.get());
    }
    EXPECT_EQ(ValueCount(kMakerKey + enName), 0u);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kMakerKey + enName);
}

// What this process writes to the debugger output while no debugger is
// attached, read the way a debug-output viewer reads it (the DBWIN buffer).
class DebugOutputListener {
public:
    // Members are initialised in declaration order, so buffer_ is ready when view_ maps it. Both
    // events reset themselves after one wait. If any of the objects cannot be had, no thread
    // starts and Listening() stays false.
    DebugOutputListener()
        : bufferReady_(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY")),
          dataReady_(::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY")),
          buffer_(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER")),
          view_(buffer_ ? ::MapViewOfFile(buffer_.get(), FILE_MAP_READ, 0, 0, 4096) : nullptr) {
        // The thread is started in the body, when stop_ and text_ are initialised as well, because
        // Run uses this object from the moment it starts.
        if (bufferReady_ && dataReady_ && view_) thread_.reset(::CreateThread(nullptr, 0, Run, this, 0, nullptr));
    }
    // Waits for the thread, which uses the members until it ends. After an earlier Stop() the
    // handle is empty and this does nothing more.
    ~DebugOutputListener() { Stop(); }
    bool Listening() const { return static_cast<bool>(thread_); }
    // Everything written so far by this process, in order.
    std::string Stop() {
        // The flag only asks the thread to end, and the wait makes sure it has. After that nothing
        // else writes text_, so it can be read without a lock. A second call returns the same
        // text.
        stop_ = true;
        if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
        return text_;
    }

private:
    // The exchange works in turns: bufferReady_ lets one writer fill the block, the writer sets
    // dataReady_, and this loop reads the block and sets bufferReady_ again. The first SetEvent
    // admits the first writer; without it, no message would come.
    static DWORD WINAPI Run(void* self) {
        auto* listener = static_cast<DebugOutputListener*>(self);
        ::SetEvent(listener->bufferReady_.get());
        for (;;) {
            // The time limit is there so that stop_ gets looked at even when nothing is written.
            if (::WaitForSingleObject(listener->dataReady_.get(), 200) == WAIT_OBJECT_0) {
                const auto* block = static_cast<const char*>(listener->view_.get());
                DWORD pid = 0;
                // The block starts with the writer's process id in 4 bytes, followed by text that
                // ends with a null character.
                memcpy(&pid, block, sizeof(pid));
                // Text from other processes is left out, but the buffer is still handed back
                // below, or those writers would be held up.
                if (pid == ::GetCurrentProcessId()) listener->text_ += std::string(block + sizeof(pid));
                ::SetEvent(listener->bufferReady_.get());
            } else if (listener->stop_) {
                // Reached only when 200 ms pass without a message, so output already waiting when
                // Stop() is called is still collected.
                return 0;
            }
        }
    }
    // The members are destroyed in reverse order, after the destructor body has ended the thread,
    // so nothing uses the events or the view while they close.
    base::unique_handle bufferReady_;
    base::unique_handle dataReady_;
    base::unique_handle buffer_;
    base::unique_mapped_view view_;  // unmapped before the mapping closes
    base::unique_handle thread_;
    volatile bool stop_ = false;
    // Written by the listening thread alone, and read by Stop() once that thread has ended.
    std::string text_;
};

TEST(DeleteKeyValuesTest, EachValueThatCannotBeDeletedLeavesItsCodeAndALineFeedForTheDebugger) {
    const std::wstring enName = testing_support::UniqueName(L"EngineTrace");
    {
        base::unique_hkey key = CreateKey(kMakerKey + enName);
        ASSERT_TRUE(key);
        FillFourValues(key.get());
    }
    // Started after the key is filled, so that only what DeleteKeyValues writes is collected.
    DebugOutputListener listener;
    ASSERT_TRUE(listener.Listening());
    {
        base::unique_hkey readOnly;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kMakerKey + enName).c_str(), 0, KEY_QUERY_VALUE,
                                  readOnly.put()),
                  ERROR_SUCCESS);
        uninstall::DeleteKeyValues(readOnly.get());
    }
    // Four values give four lines. A loop that gave up at the first refusal would leave a single
    // "5\n", which the value count alone could not tell apart.
    EXPECT_EQ(listener.Stop(), "5\n5\n5\n5\n");  // ERROR_ACCESS_DENIED, once per value
    // The key has no subkeys, so the removal itself serves as the clean-up and takes the key with
    // its four values.
    uninstall::RemoveRegistryEntries(enName);
    EXPECT_FALSE(KeyExists(kMakerKey + enName));
}

// ---- shortcuts -------------------------------------------------------------

struct ShortcutTree {
    // The config handed to RemoveShortcuts, together with the real folders where its shortcuts
    // would lie: the all-users desktop, the maker's Start-menu folder and the game's folder inside
    // it.
    UninstallConfig config;
    std::wstring desktop;
    std::wstring maker;
    std::wstring programs;
};

// Works out names and paths only; each test creates the folders and files it needs. The unique
// chsName keeps the game's folder and shortcuts apart from anything already on the machine.
ShortcutTree MakeShortcutTree(const std::vector<std::wstring>& shortcuts) {
    ShortcutTree tree;
    tree.config.chsName = testing_support::UniqueName(L"测试游戏");
    tree.config.shortcuts = shortcuts;
    tree.desktop = CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    tree.maker = CommonFolder(CSIDL_COMMON_PROGRAMS) + L"\\Quorvane";
    tree.programs = tree.maker + L"\\" + tree.config.chsName;
    return tree;
}

TEST(RemoveShortcutsTest, RemovesTheStandardAndListedShortcutsAndTheEmptiedFolder) {
    const std::wstring play = testing_support::UniqueName(L"Play") + L".lnk";
    ShortcutTree tree = MakeShortcutTree({play});
    // A shortcut that no step names, placed beside the game's own on the desktop to show that only
    // exact names are deleted.
    const std::wstring keep = tree.desktop + L"\\" + testing_support::UniqueName(L"Other") + L".lnk";
    ASSERT_TRUE(MakeDirectories(tree.programs));
    for (const std::wstring& path :
         {tree.desktop + L"\\" + tree.config.chsName + L".lnk", tree.desktop + L"\\" + play, keep,
          tree.programs + L"\\" + tree.config.chsName + L".lnk",
          tree.programs + L"\\卸载" + tree.config.chsName + L".lnk", tree.programs + L"\\" + play}) {
        ASSERT_TRUE(testing_support::MakeFile(path)) << ::testing::PrintToString(path);
    }

    uninstall::RemoveShortcuts(tree.config);

    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tree.config.chsName + L".lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + play));
    // FileExists is used for folders as well. The folder can be gone only if all three shortcuts
    // in it went first, since no other step empties it.
    EXPECT_FALSE(FileExists(tree.programs));
    // Only the game's folder is a RemoveFolder step; its parent stays even if it is now empty.
    EXPECT_TRUE(FileExists(tree.maker));
    EXPECT_TRUE(FileExists(keep));
    ::DeleteFileW(keep.c_str());
}

TEST(RemoveShortcutsTest, EntryWithAFolderPartIsDeletedBelowBothFoldersAndTheSubFolderStays) {
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    ShortcutTree tree = MakeShortcutTree({tools + L"\\Editor.lnk"});
    ASSERT_TRUE(MakeDirectories(tree.programs + L"\\" + tools));
    ASSERT_TRUE(MakeDirectories(tree.desktop + L"\\" + tools));
    ASSERT_TRUE(testing_support::MakeFile(tree.programs + L"\\" + tools + L"\\Editor.lnk"));
    ASSERT_TRUE(testing_support::MakeFile(tree.desktop + L"\\" + tools + L"\\Editor.lnk"));

    uninstall::RemoveShortcuts(tree.config);

    EXPECT_FALSE(FileExists(tree.programs + L"\\" + tools + L"\\Editor.lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tools + L"\\Editor.lnk"));
    // Steps delete files and the game's folder, not the subfolders of entries. The empty subfolder
    // in turn keeps the game's folder from being removed, which is why the test clears both trees
    // itself.
    EXPECT_TRUE(FileExists(tree.programs + L"\\" + tools));
    EXPECT_TRUE(FileExists(tree.desktop + L"\\" + tools));
    testing_support::RemoveTree(tree.programs);
    testing_support::RemoveTree(tree.desktop + L"\\" + tools);
}

// ---- links on the way to a shortcut ------------------------------------------

// Shortcuts of another program, each checked to stay, all removed at the end.
class OthersShortcuts {
public:
    explicit OthersShortcuts(std::wstring folder) : folder_(std::move(folder)) {}
    // The folder is created here and not in the constructor. A name is recorded only after its
    // file exists, so ExpectAllStay does not report a file that could not be planted.
    void Add(const std::wstring& name) {
        ASSERT_TRUE(MakeDirectories(folder_));
        ASSERT_TRUE(testing_support::MakeFile(folder_ + L"\\" + name));
        names_.push_back(name);
    }
    void ExpectAllStay() const {
        for (const std::wstring& name : names_) {
            EXPECT_TRUE(FileExists(folder_ + L"\\" + name)) << ::testing::PrintToString(folder_ + L"\\" + name);
        }
    }
    const std::wstring& Folder() const { return folder_; }
    // Deletes the whole folder, not only the recorded files, so the folder has to be one that the
    // test alone uses.
    ~OthersShortcuts() { testing_support::RemoveTree(folder_); }

private:
    std::wstring folder_;
    std::vector<std::wstring> names_;
};

TEST(LinkedShortcutFoldersTest, ALinkAtAnEntrysSubfolderLeavesOthersShortcutsAndTheGamesRealOnesGo) {
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    ShortcutTree tree = MakeShortcutTree({tools + L"\\Editor.lnk"});
    // The desktop's "Tools" is a link to another program's folder of shortcuts.
    const std::wstring otherName = testing_support::UniqueName(L"OtherTools");
    // Holds one shortcut under the very name the entry asks for and one under another name. A
    // deletion that followed the link would take the first; clearing the folder would take both.
    OthersShortcuts others(tree.desktop + L"\\" + otherName);
    others.Add(L"Editor.lnk");
    others.Add(L"Other.lnk");
    // The target is relative to the link's own place on the desktop, where the other folder is a
    // neighbour. The link is declared after others, so it is taken down before its target is
    // deleted.
    testing_support::ScopedDirectoryLink link(tree.desktop + L"\\" + tools, otherName);
    ASSERT_TRUE(link.IsLink());
    // The game's own, where they really are.
    ASSERT_TRUE(MakeDirectories(tree.programs + L"\\" + tools));
    for (const std::wstring& path : {tree.programs + L"\\" + tools + L"\\Editor.lnk",
                                     tree.programs + L"\\" + tree.config.chsName + L".lnk",
                                     tree.desktop + L"\\" + tree.config.chsName + L".lnk"}) {
        ASSERT_TRUE(testing_support::MakeFile(path)) << ::testing::PrintToString(path);
    }

    uninstall::RemoveShortcuts(tree.config);

    others.ExpectAllStay();
    // The link itself has to stay too, not only what lies behind it.
    EXPECT_TRUE(link.IsLink());
    EXPECT_FALSE(FileExists(tree.programs + L"\\" + tools + L"\\Editor.lnk"));
    EXPECT_FALSE(FileExists(tree.programs + L"\\" + tree.config.chsName + L".lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tree.config.chsName + L".lnk"));
    testing_support::RemoveTree(tree.programs);
}

TEST(LinkedShortcutFoldersTest, AStartMenuFolderReplacedByALinkLeavesEverythingItLeadsTo) {
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    ShortcutTree tree = MakeShortcutTree({tools + L"\\Editor.lnk", L"Play.lnk"});
    // Another maker's Start-menu folder, holding shortcuts under every name
    // the game's folder would have.
    const std::wstring otherMaker = testing_support::UniqueName(L"OtherMaker");
    const std::wstring otherMakerFolder = CommonFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + otherMaker;
    // Gets no files of its own. It is declared first and so destroyed last, when it removes the
    // outer folder after the two inner ones have been cleared.
    OthersShortcuts othersMaker(otherMakerFolder);
    OthersShortcuts others(otherMakerFolder + L"\\Other");
    OthersShortcuts othersTools(otherMakerFolder + L"\\Other\\" + tools);
    for (const std::wstring& name : {tree.config.chsName + L".lnk", L"卸载" + tree.config.chsName + L".lnk",
                                     std::wstring(L"Play.lnk"), std::wstring(L"Other.lnk")}) {
        others.Add(name);
    }
    othersTools.Add(L"Editor.lnk");
    // The link takes the place of the game's folder, so only its parent may exist beforehand.
    ASSERT_TRUE(MakeDirectories(tree.maker));
    // Seen from the maker's folder, ".." is the common programs folder, so the link leads to the
    // neighbouring maker's "Other". Every Start-menu step for this game would then pass through
    // it.
    testing_support::ScopedDirectoryLink link(tree.programs, L"..\\" + otherMaker + L"\\Other");
    ASSERT_TRUE(link.IsLink());
    // The game's desktop shortcuts are real.
    ASSERT_TRUE(MakeDirectories(tree.desktop + L"\\" + tools));
    for (const std::wstring& path : {tree.desktop + L"\\" + tools + L"\\Editor.lnk", tree.desktop + L"\\Play.lnk",
                                     tree.desktop + L"\\" + tree.config.chsName + L".lnk"}) {
        ASSERT_TRUE(testing_support::MakeFile(path)) << ::testing::PrintToString(path);
    }

    uninstall::RemoveShortcuts(tree.config);

    others.ExpectAllStay();
    othersTools.ExpectAllStay();
    // Removing a folder by the link's path would remove the link itself, so this shows that the
    // RemoveFolder step was held back as well.
    EXPECT_TRUE(link.IsLink());
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tools + L"\\Editor.lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\Play.lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tree.config.chsName + L".lnk"));
    ::RemoveDirectoryW((tree.desktop + L"\\" + tools).c_str());
}

TEST(LinkedShortcutFoldersTest, AShortcutThatIsALinkToAFileLeavesTheFileItLeadsTo) {
    ShortcutTree tree = MakeShortcutTree({});
    const std::wstring victimName = testing_support::UniqueName(L"victim") + L".txt";
    OthersShortcuts victim(tree.desktop + L"\\" + testing_support::UniqueName(L"Documents"));
    // The target lies in a folder of its own below the desktop, so that a relative link can reach
    // it.
    victim.Add(victimName);
    // The game's desktop shortcut is a link to another's file, made from the
    // Unix side (under Wine such a link shows as a plain file).
    const std::wstring linkName = tree.config.chsName + L".lnk";
    // Cutting off the desktop path and one separator leaves the folder's own name. The link text
    // becomes "./", that name, "/" and the file name, which is right when the link lies on the
    // desktop.
    const std::string target = "./" + base::ToUtf8(victim.Folder().substr(tree.desktop.size() + 1)) + "/" +
                               base::ToUtf8(victimName);
    if (testing_support::RunUnixScript("ln -s " + testing_support::ShellQuoted(target) + " " +
                                           testing_support::ShellQuoted(base::ToUtf8(linkName)),
                                       tree.desktop) != 0) {
        GTEST_SKIP() << "no Unix side to make a link with";
    }
    // Makes sure the link made by the script is visible here; otherwise the removal would find
    // nothing and the test would pass without proving anything.
    ASSERT_TRUE(FileExists(tree.desktop + L"\\" + linkName));

    uninstall::RemoveShortcuts(tree.config);

    victim.ExpectAllStay();
    // Whether the link itself is gone is not checked. With -f the clean-up works in either case.
    testing_support::RunUnixScript("rm -f " + testing_support::ShellQuoted(base::ToUtf8(linkName)), tree.desktop);
}

}  // namespace

// ---- hostile names against files and keys of others -------------------------

namespace hostile {

// Resolves ".." and "." in the text of a path, whether or not it exists. On a short buffer the
// call returns the size it needs, so both 0 and a length of MAX_PATH or more give an empty string
// instead of a cut path.
std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// Files of others, planted where a hostile name would have reached; each is
// created only where nothing was, and removed again at the end.
class PlantedFiles {
public:
    void Plant(const std::wstring& path) {
        const std::wstring full = FullPath(path);
        ASSERT_FALSE(full.empty()) << ::testing::PrintToString(path);
        // A path left here is not recorded, so it is neither checked later nor deleted by the
        // destructor. It also makes planting the same path twice harmless.
        if (FileExists(full)) return;  // never touch what was there already
        const std::wstring folder = full.substr(0, full.find_last_of(L'\\'));
        if (!FileExists(folder)) {
            ASSERT_TRUE(MakeDirectories(folder)) << ::testing::PrintToString(folder);
            folders_.push_back(folder);
        }
        ASSERT_TRUE(testing_support::MakeFile(full)) << ::testing::PrintToString(full);
        files_.push_back(full);
    }
    void ExpectAllStay() const {
        for (const std::wstring& file : files_) EXPECT_TRUE(FileExists(file)) << ::testing::PrintToString(file);
        for (const std::wstring& folder : folders_) EXPECT_TRUE(FileExists(folder)) << ::testing::PrintToString(folder);
    }
    // Files go first, because RemoveDirectoryW refuses a folder that is not empty. Folders go
    // newest first, since a later one may lie inside an earlier one. A folder that has gained
    // other content simply stays.
    ~PlantedFiles() {
        for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
    }

private:
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

}  // namespace hostile

TEST(HostileNamesTest, ShortcutEntriesThatReachOutsideDeleteNothingAndTheGamesEntryStillGoes) {
    const std::wstring victim = testing_support::UniqueName(L"victim");
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    const std::vector<std::wstring> hostileEntries = {
        L"..\\..\\..\\" + victim + L".txt",   // the drive root from the desktop, "Start Menu" from the programs
        L"..\\Documents\\" + victim + L".lnk",  // the public Documents
        L"../" + victim + L".lnk",
        L"..\\..\\" + victim + L".lnk",
        L"Sub\\..\\..\\" + victim + L".lnk",
        L"...\\" + victim + L".lnk",
        L".\\" + victim + L"-dot.lnk",
        L"\\" + victim + L"-root.lnk",
        L"C:\\" + victim + L"-drive.lnk",
        victim + L"-other.txt",
        victim + L"-trail.lnk.",
    };
    std::vector<std::wstring> shortcuts = hostileEntries;
    // The one usable entry comes last, so it is reached only if all the refused ones before it are
    // passed over.
    shortcuts.push_back(tools + L"\\Editor.lnk");
    ShortcutTree tree = MakeShortcutTree(shortcuts);
    ASSERT_TRUE(MakeDirectories(tree.programs + L"\\" + tools));
    ASSERT_TRUE(MakeDirectories(tree.desktop + L"\\" + tools));
    ASSERT_TRUE(testing_support::MakeFile(tree.programs + L"\\" + tools + L"\\Editor.lnk"));
    ASSERT_TRUE(testing_support::MakeFile(tree.desktop + L"\\" + tools + L"\\Editor.lnk"));
    hostile::PlantedFiles planted;
    // Each entry is planted relative to both folders, as the removal would try it. From the
    // desktop and from the game's folder the same ".." leads to different places.
    for (const std::wstring& entry : hostileEntries) {
        for (const std::wstring& folder : {tree.desktop, tree.programs}) {
            const std::wstring reached = folder + L"\\" + entry;
            // Names Win32 refuses outright reach nothing to plant.
            if (entry.find(L':') != std::wstring::npos) continue;
            planted.Plant(reached);
        }
    }
    // The loop skips this entry because of its colon, so the file it would name as an absolute
    // path is planted here.
    planted.Plant(std::wstring(L"C:\\") + victim + L"-drive.lnk");
    // Win32 drops a trailing dot, so the entry "-trail.lnk." would reach this name without it. If
    // the loop has already planted the file, the call returns at once.
    planted.Plant(tree.desktop + L"\\" + victim + L"-trail.lnk");
    planted.Plant(tree.programs + L"\\" + victim + L"-trail.lnk");

    uninstall::RemoveShortcuts(tree.config);

    planted.ExpectAllStay();
    // The game's own shortcut is gone from both places, so the planted files did not survive
    // merely because nothing ran.
    EXPECT_FALSE(FileExists(tree.programs + L"\\" + tools + L"\\Editor.lnk"));
    EXPECT_FALSE(FileExists(tree.desktop + L"\\" + tools + L"\\Editor.lnk"));
    testing_support::RemoveTree(tree.programs);
    ::RemoveDirectoryW((tree.desktop + L"\\" + tools).c_str());
}

TEST(HostileNamesTest, ChsNameThatReachesOutsideTheMakersFolderDeletesNothingThereAndTheDesktopEntryStillGoes) {
    const std::wstring victim = testing_support::UniqueName(L"Victim");
    const std::wstring tools = testing_support::UniqueName(L"Tools");
    const std::wstring desktop = CommonFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    const std::wstring programsRoot = CommonFolder(CSIDL_COMMON_PROGRAMS);
    for (const std::wstring& chsName : {L"..\\" + victim, L"../" + victim, L"..\\..\\" + victim, L"C:\\" + victim,
                                        L"Sub\\..\\..\\" + victim, std::wstring(L"..")}) {
        SCOPED_TRACE(::testing::PrintToString(chsName));
        UninstallConfig config;
        config.chsName = chsName;
        config.shortcuts = {tools + L"\\Editor.lnk"};
        // What the names would reach: another program's Start-menu folder and
        // its shortcuts, shortcuts beside the maker's folder, the public profile.
        const std::wstring programs = programsRoot + L"\\Quorvane\\" + chsName;
        // Created anew for each name, so the files planted for one name are gone before the next
        // is tried.
        hostile::PlantedFiles planted;
        planted.Plant(programs + L"\\Other.lnk");
        planted.Plant(programs + L"\\" + tools + L"\\Editor.lnk");
        planted.Plant(programs + L"\\" + chsName + L".lnk");
        planted.Plant(programs + L"\\卸载" + chsName + L".lnk");
        if (chsName.find(L':') == std::wstring::npos) planted.Plant(desktop + L"\\" + chsName + L".lnk");
        ASSERT_TRUE(MakeDirectories(desktop + L"\\" + tools));
        ASSERT_TRUE(testing_support::MakeFile(desktop + L"\\" + tools + L"\\Editor.lnk"));

        uninstall::RemoveShortcuts(config);

        planted.ExpectAllStay();
        // The listed desktop entry does not depend on chsName, so it has to go even though the
        // Start-menu steps are dropped.
        EXPECT_FALSE(FileExists(desktop + L"\\" + tools + L"\\Editor.lnk"));
        ::RemoveDirectoryW((desktop + L"\\" + tools).c_str());
    }
}

TEST(HostileNamesTest, EnNameThatIsNotOneKeyNameTouchesNoKeyOfOthers) {
    const std::wstring other = testing_support::UniqueName(L"OtherGame");
    // Appended to a root, the first name would lead straight to the other game's Details key. The
    // next ones name the game's key with a stray separator, and the dots imitate file paths, which
    // the registry does not resolve.
    for (const std::wstring& enName : {other + L"\\Details", other + L"\\", L"\\" + other, other + L"\\..",
                                       std::wstring(L".."), std::wstring(L".")}) {
        SCOPED_TRACE(::testing::PrintToString(enName));
        // The other game gets the same keys under both roots, since the removal works on both. The
        // handles close with each pass of the loop, before the removal runs.
        for (const std::wstring& root : {kListKey, kMakerKey}) {
            base::unique_hkey details = CreateKey(root + other + L"\\Details");
            ASSERT_TRUE(details);
            FillFourValues(details.get());
            base::unique_hkey game = CreateKey(root + other);
            ASSERT_TRUE(game && SetText(game.get(), L"DisplayName", L"another game"));
        }

        uninstall::RemoveRegistryEntries(enName);

        for (const std::wstring& root : {kListKey, kMakerKey}) {
            // Different counts, 4 below and 1 above, show at which level values were lost if the
            // check fails.
            EXPECT_EQ(ValueCount(root + other + L"\\Details"), 4u) << ::testing::PrintToString(root);
            EXPECT_EQ(ValueCount(root + other), 1u) << ::testing::PrintToString(root);
            EXPECT_TRUE(KeyExists(root));
            // Deletes the other game's tree under each root, so the next name starts from freshly
            // filled keys.
            DeleteKeyTree(HKEY_LOCAL_MACHINE, root + other);
        }
    }
}
