#include "crash/crash_dump.h"

#include <gtest/gtest.h>

#include <dbghelp.h>

#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_registry.h"

namespace {

using testing_support::ScratchDir;

struct NameCase {
    const char* name;
    SYSTEMTIME time;
    int random;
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
    EXPECT_EQ(crash::CrashDumpFileName(GetParam().time, GetParam().random), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CrashDumpNameTest,
    ::testing::Values(
        NameCase{"TwoDigitMilliseconds", Time(2024, 3, 5, 7, 8, 9, 45), 7, "2024-03-05-07-08-09-45-07.dmp"},
        NameCase{"ThreeDigitMilliseconds", Time(2024, 12, 31, 23, 59, 58, 999), 99,
                 "2024-12-31-23-59-58-999-99.dmp"},
        NameCase{"ZeroMilliseconds", Time(2030, 1, 1, 0, 0, 0, 0), 0, "2030-01-01-00-00-00-00-00.dmp"}),
    [](const auto& info) { return std::string(info.param.name); });

const std::regex kDumpName(R"(\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2,3}-\d{2}\.dmp)");

std::vector<std::wstring> DumpFiles(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    base::unique_hfind find(::FindFirstFileW((dir + L"\\*.dmp").c_str(), &data));
    if (!find) return names;
    do {
        names.push_back(data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
    return names;
}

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

class CrashingProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(crashDialog.SetDword(0)); }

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
    // Wine's debugger would otherwise show its crash dialog for a crash that
    // no filter handles.
    testing_support::ScopedRegistryValue crashDialog{HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg",
                                                     L"ShowCrashDialog"};
};

TEST_F(CrashingProcessTest, ACrashInsideAServiceOperationLeavesAValidMinidumpInTheCurrentDirectory) {
    const DWORD exitCode = RunChild(L"service");
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    const auto dumps = DumpFiles(cwd.Path());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(std::regex_match(base::ToUtf8(dumps[0]), kDumpName)) << base::ToUtf8(dumps[0]);

    const DumpFacts facts = ReadDump(cwd / dumps[0]);
    ASSERT_TRUE(facts.valid);
    EXPECT_EQ(facts.exceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(facts.exceptionThread, CrashedThread());
    EXPECT_TRUE(facts.threadListed);
}

TEST_F(CrashingProcessTest, ACrashBeforeAnyServiceCallLeavesNoDump) {
    const DWORD exitCode = RunChild(L"before");
    EXPECT_NE(exitCode, 0u);
    EXPECT_NE(exitCode, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_NE(CrashedThread(), 0u);  // it did run up to the crash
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
    EXPECT_TRUE(DumpFiles(cwd.Path()).empty());
}

TEST(CrashDumpFilterTest, WritesADumpOfTheGivenExceptionAndReturnsExecuteHandler) {
    // Installing loads DbgHelp, which the filter needs; the filter the test
    // program had comes back at once.
    const LPTOP_LEVEL_EXCEPTION_FILTER testFilter = ::SetUnhandledExceptionFilter(nullptr);
    crash::InstallCrashDumpFilter();
    ::SetUnhandledExceptionFilter(testFilter);
    ScratchDir cwd(L"filter");
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(cwd.Path().c_str()));

    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xE0001234;
    record.ExceptionAddress = reinterpret_cast<void*>(&crash::WriteCrashDump);
    EXCEPTION_POINTERS pointers = {&record, &context};
    const LONG disposition = crash::WriteCrashDump(&pointers);
    ::SetCurrentDirectoryW(previous);

    EXPECT_EQ(disposition, EXCEPTION_EXECUTE_HANDLER);
    const auto dumps = DumpFiles(cwd.Path());
    ASSERT_EQ(dumps.size(), 1u);
    const DumpFacts facts = ReadDump(cwd / dumps[0]);
    EXPECT_TRUE(facts.valid);
    EXPECT_EQ(facts.exceptionCode, 0xE0001234u);
    EXPECT_EQ(facts.exceptionThread, ::GetCurrentThreadId());
}

}  // namespace
