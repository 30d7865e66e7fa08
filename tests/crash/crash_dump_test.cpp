#include "crash/crash_dump.h"

#include <gtest/gtest.h>

#include <dbghelp.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "crash/dump_folder.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_wait.h"
#include "tests/support/unix_command.h"

namespace {

using testing_support::ScratchDir;

struct NameCase {
    const char* name;
    SYSTEMTIME time;
    int random;
    std::uint64_t suffix;
    const char* expected;
};

SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME t = {};
    t.wYear = y, t.wMonth = mo, t.wDay = d, t.wHour = h, t.wMinute = mi, t.wSecond = s;
    t.wMilliseconds = ms;
    return t;
}

class CrashDumpNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CrashDumpNameTest, FollowsTheDateTimeMillisecondsRandomPattern) {
    EXPECT_EQ(crash::CrashDumpFileName(GetParam().time, GetParam().random, GetParam().suffix), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CrashDumpNameTest,
    ::testing::Values(
        NameCase{"TwoDigitMilliseconds", Time(2024, 3, 5, 7, 8, 9, 45), 7, 0x0123456789ABCDEFull,
                 "2024-03-05-07-08-09-45-07-0123456789abcdef.dmp"},
        NameCase{"ThreeDigitMilliseconds", Time(2024, 12, 31, 23, 59, 58, 999), 99, ~0ull,
                 "2024-12-31-23-59-58-999-99-ffffffffffffffff.dmp"},
        NameCase{"ZeroMillisecondsAndSuffix", Time(2030, 1, 1, 0, 0, 0, 0), 0, 0,
                 "2030-01-01-00-00-00-00-00-0000000000000000.dmp"},
        NameCase{"SuffixWithZeroHighHalf", Time(2030, 1, 1, 0, 0, 0, 0), 1, 0xFFFFFFFFull,
                 "2030-01-01-00-00-00-00-01-00000000ffffffff.dmp"}),
    [](const auto& info) { return std::string(info.param.name); });

const std::regex kDumpName(R"(\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2,3}-\d{2}-[0-9a-f]{16}\.dmp)");

// The 16 hexadecimal digits before ".dmp".
std::wstring SuffixOf(const std::wstring& name) { return name.size() < 20 ? name : name.substr(name.size() - 20, 16); }

std::vector<std::wstring> DumpFiles(const std::wstring& dir) { return testing_support::NamesIn(dir, L"*.dmp"); }

// What a minidump says about its exception, read with DbgHelp's own reader.
struct DumpFacts {
    bool valid = false;
    DWORD exceptionThread = 0;
    DWORD exceptionCode = 0;
    bool threadListed = false;
};

constexpr ULONG32 kMinidumpSignature = 0x504D444D;  // "MDMP"

using ReadDumpStream = BOOL(WINAPI*)(PVOID, ULONG, PMINIDUMP_DIRECTORY*, PVOID*, ULONG*);

DumpFacts ReadDump(const std::wstring& path) {
    DumpFacts facts;
    std::string bytes;
    if (!testing_support::ReadBytes(path, bytes) || bytes.size() < sizeof(MINIDUMP_HEADER)) return facts;
    base::unique_hmodule dbghelp(::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    auto read = reinterpret_cast<ReadDumpStream>(::GetProcAddress(dbghelp.get(), "MiniDumpReadDumpStream"));
    if (read == nullptr) return facts;

    auto* header = reinterpret_cast<MINIDUMP_HEADER*>(bytes.data());
    if (header->Signature != kMinidumpSignature || LOWORD(header->Version) != MINIDUMP_VERSION) return facts;

    MINIDUMP_DIRECTORY* entry = nullptr;
    void* stream = nullptr;
    ULONG size = 0;
    if (!read(bytes.data(), ExceptionStream, &entry, &stream, &size)) return facts;
    auto* exception = static_cast<MINIDUMP_EXCEPTION_STREAM*>(stream);
    facts.exceptionThread = exception->ThreadId;
    facts.exceptionCode = exception->ExceptionRecord.ExceptionCode;

    if (!read(bytes.data(), ThreadListStream, &entry, &stream, &size)) return facts;
    auto* threads = static_cast<MINIDUMP_THREAD_LIST*>(stream);
    for (ULONG i = 0; i < threads->NumberOfThreads; ++i) {
        if (threads->Threads[i].ThreadId == facts.exceptionThread) facts.threadListed = true;
    }
    facts.valid = true;
    return facts;
}

// The program's dump folder, as the tests find it: the dumps a test made
// are those not there before it began; they go with the test.
class DumpFolder {
public:
    DumpFolder() : path_(crash::CrashDumpFolder()), before_(DumpFiles(path_)) {}
    ~DumpFolder() {
        for (const std::wstring& name : NewDumps()) ::DeleteFileW((path_ + L"\\" + name).c_str());
    }
    const std::wstring& Path() const { return path_; }
    std::vector<std::wstring> NewDumps() const {
        std::vector<std::wstring> made;
        for (const std::wstring& name : DumpFiles(path_)) {
            if (std::find(before_.begin(), before_.end(), name) == before_.end()) made.push_back(name);
        }
        return made;
    }

private:
    std::wstring path_;
    std::vector<std::wstring> before_;
};

// Removes a folder of the dump tests. A dump the previous case deleted stays
// in it, pending, until the last handle to it is closed (the crashed
// child's, which the system may still be tearing down), so the removal is
// tried again for a while.
bool RemoveTreeSoon(const std::wstring& path) {
    return testing_support::WaitUntil([&] { return testing_support::RemoveTree(path); }, 30000);
}

class CrashingProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(crashDialog.SetDword(0));
        ASSERT_FALSE(dumps.Path().empty());
    }

    DWORD RunChild(const std::wstring& mode) {
        const std::wstring self = testing_support::SelfPath();
        const std::wstring child = self.substr(0, self.rfind(L'\\') + 1) + L"crash_child.exe";
        auto started = testing_support::StartProcess(child, mode, cwd.Path());
        EXPECT_TRUE(started.process) << "cannot start " << base::ToUtf8(child);
        return started.process ? testing_support::WaitForExit(started, 60000) : 0;
    }
    DWORD CrashedThread() {
        std::string text;
        testing_support::ReadBytes(cwd / L"thread.txt", text);
        return std::stoul(text.empty() ? "0" : text);
    }

    ScratchDir cwd{L"crash"};
    DumpFolder dumps;
    // Wine's debugger would otherwise show its crash dialog for a crash that
    // no filter handles.
    testing_support::ScopedRegistryValue crashDialog{HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg",
                                                     L"ShowCrashDialog"};
};

// The dump goes into the program's own folder below the local
// application-data folder, never into the current directory (which, for the
// uninstaller, is the system folder).
TEST_F(CrashingProcessTest, ACrashInsideAServiceOperationLeavesAValidMinidumpInTheDumpFolder) {
    const DWORD exitCode = RunChild(L"service");
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
    const auto made = dumps.NewDumps();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::regex_match(base::ToUtf8(made[0]), kDumpName)) << base::ToUtf8(made[0]);

    const DumpFacts facts = ReadDump(dumps.Path() + L"\\" + made[0]);
    ASSERT_TRUE(facts.valid);
    EXPECT_EQ(facts.exceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(facts.exceptionThread, CrashedThread());
    EXPECT_TRUE(facts.threadListed);
}

TEST_F(CrashingProcessTest, AMissingDumpFolderIsCreated) {
    ASSERT_TRUE(RemoveTreeSoon(dumps.Path()));
    EXPECT_EQ(RunChild(L"service"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(::GetFileAttributesW(dumps.Path().c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(dumps.NewDumps().size(), 1u);
}

// What another program of the user may have put at the folder's name: the
// crash writes nothing, through it or anywhere else, and it stays as it was.
TEST_F(CrashingProcessTest, AFileOrALinkAtTheFoldersNameGetsNoDumpAndStaysAsItWas) {
    const std::wstring folder = dumps.Path();
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\'));
    const std::wstring target = folder + L"-elsewhere";
    const std::string name = base::ToUtf8(folder.substr(folder.rfind(L'\\') + 1));
    ASSERT_TRUE(RemoveTreeSoon(folder));
    ASSERT_TRUE(RemoveTreeSoon(target));

    ASSERT_TRUE(testing_support::WriteBytes(folder, "someone else's file"));
    EXPECT_EQ(RunChild(L"service"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    std::string bytes;
    EXPECT_TRUE(testing_support::ReadBytes(folder, bytes));
    EXPECT_EQ(bytes, "someone else's file");
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
    ASSERT_TRUE(::DeleteFileW(folder.c_str()));

    ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr));
    const std::string link = "ln -s " + testing_support::ShellQuoted(name + "-elsewhere") + " " +
                             testing_support::ShellQuoted(name);
    if (testing_support::RunUnixScript(link, parent) != 0) {
        ::RemoveDirectoryW(target.c_str());
        GTEST_SKIP() << "no Unix side to make the link";
    }
    EXPECT_EQ(RunChild(L"service"), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_TRUE(DumpFiles(target).empty()) << "a dump was written through the link";
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
    testing_support::RunUnixScript("rm -f " + testing_support::ShellQuoted(name), parent);
    EXPECT_TRUE(testing_support::RemoveTree(target));
}

TEST_F(CrashingProcessTest, ACrashBeforeAnyServiceCallLeavesNoDump) {
    const DWORD exitCode = RunChild(L"before");
    EXPECT_NE(exitCode, 0u);
    EXPECT_NE(exitCode, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_NE(CrashedThread(), 0u);  // it did run up to the crash
    EXPECT_TRUE(dumps.NewDumps().empty());
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
}

TEST_F(CrashingProcessTest, InstallingTheFilterLoadsDbgHelp) {
    EXPECT_EQ(RunChild(L"loaded"), 0u);
    std::string text;
    ASSERT_TRUE(testing_support::ReadBytes(cwd / L"dbghelp.txt", text));
    EXPECT_EQ(text, "before=0 after=1");
}

TEST_F(CrashingProcessTest, TheFilterNeverLoadsDbgHelpItself) {
    // Inside the filter the crashed process may hold the loader's lock: the
    // filter only uses what installing it loaded, so without that it writes
    // nothing, not even an empty file.
    const DWORD exitCode = RunChild(L"direct");
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_NE(CrashedThread(), 0u);
    EXPECT_TRUE(dumps.NewDumps().empty());
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
}

// Two dumps of one process, one after the other: each a file of its own,
// with a suffix of its own. Installing opens the dump folder for the rest of
// this process, so that it cannot be removed: this runs after the cases that
// remove it.
TEST(CrashDumpFilterTest, WritesADumpOfTheGivenExceptionAndReturnsExecuteHandler) {
    // Installing loads DbgHelp, which the filter needs; the filter the test
    // program had comes back at once.
    const LPTOP_LEVEL_EXCEPTION_FILTER testFilter = ::SetUnhandledExceptionFilter(nullptr);
    crash::InstallCrashDumpFilter();
    ::SetUnhandledExceptionFilter(testFilter);
    DumpFolder dumps;

    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xE0001234;
    record.ExceptionAddress = reinterpret_cast<void*>(&crash::WriteCrashDump);
    EXCEPTION_POINTERS pointers = {&record, &context};
    EXPECT_EQ(crash::WriteCrashDump(&pointers), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(crash::WriteCrashDump(&pointers), EXCEPTION_EXECUTE_HANDLER);

    const auto made = dumps.NewDumps();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(SuffixOf(made[0]), SuffixOf(made[1]));
    for (const std::wstring& name : made) {
        EXPECT_TRUE(std::regex_match(base::ToUtf8(name), kDumpName)) << base::ToUtf8(name);
        const DumpFacts facts = ReadDump(dumps.Path() + L"\\" + name);
        EXPECT_TRUE(facts.valid);
        EXPECT_EQ(facts.exceptionCode, 0xE0001234u);
        EXPECT_EQ(facts.exceptionThread, ::GetCurrentThreadId());
    }
}

}  // namespace
