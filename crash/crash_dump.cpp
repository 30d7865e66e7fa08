// DbgHelp and BCrypt are not among the system's known DLLs, so they are never
// imported: they are loaded from System32 only. They are loaded when the
// filter is installed, never inside the filter: a crashed process may hold
// the loader's lock or the heap's, and a load from the filter would then wait
// forever. For the same reason the filter allocates nothing: the dump
// folder's path waits in a buffer of its own. Once loaded, everything stays
// for the rest of the process, because the filter may run at any moment until
// the process ends.
#include "crash/crash_dump.h"

#include <bcrypt.h>
#include <dbghelp.h>

#include <atomic>
#include <cstdio>
#include <cwchar>

#include "base/fresh_file.h"
#include "base/unique_handle.h"
#include "crash/dump_folder.h"

namespace crash {
namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);
using GenRandomFunction = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);

// All plain data with no destructor, so nothing tears them down at exit
// while another thread may still crash. `writeDumpFunction` is set last:
// once the filter sees it, the rest is in place.
INIT_ONCE filterSupportLoad = INIT_ONCE_STATIC_INIT;
GenRandomFunction genRandomFunction = nullptr;
wchar_t dumpFolder[MAX_PATH] = {};
HANDLE dumpFolderHandle = INVALID_HANDLE_VALUE;  // held until the process ends
std::atomic<MiniDumpWriteDumpFunction> writeDumpFunction{nullptr};

// Loads a System32 DLL for the rest of the process (never freed: see the top
// of this file) and finds one function in it.
FARPROC SystemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module != nullptr ? ::GetProcAddress(module, name) : nullptr;
}

bool OpenDumpFolder() {
    const std::wstring path = CrashDumpFolder();
    if (path.empty() || path.size() >= MAX_PATH) return false;
    base::unique_hfile folder = OpenCrashDumpFolder(path);
    if (!folder) return false;
    dumpFolderHandle = folder.release();
    std::wmemcpy(dumpFolder, path.c_str(), path.size() + 1);
    return true;
}

struct RandomDraw {
    unsigned long number;
    std::uint64_t suffix;
};

bool DrawRandom(RandomDraw& draw) {
    return BCRYPT_SUCCESS(genRandomFunction(nullptr, reinterpret_cast<PUCHAR>(&draw), sizeof(draw),
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

BOOL CALLBACK LoadFilterSupport(PINIT_ONCE, PVOID, PVOID*) {
    genRandomFunction = reinterpret_cast<GenRandomFunction>(SystemFunction(L"bcrypt.dll", "BCryptGenRandom"));
    // One draw now, so that whatever the generator sets up on its first use
    // is not set up inside the filter.
    RandomDraw first = {};
    if (genRandomFunction == nullptr || !DrawRandom(first)) return TRUE;
    const auto writeDump =
        reinterpret_cast<MiniDumpWriteDumpFunction>(SystemFunction(L"dbghelp.dll", "MiniDumpWriteDump"));
    // What is missing now is missing for good: the filter then writes nothing.
    if (writeDump != nullptr && OpenDumpFolder()) writeDumpFunction = writeDump;
    return TRUE;
}

// "<folder>\<name>" into `path`; false when it does not fit.
template <size_t N>
bool ComposeDumpPath(const char (&name)[kCrashDumpNameChars], wchar_t (&path)[N]) {
    size_t length = std::wcslen(dumpFolder);
    if (length + 1 + kCrashDumpNameChars > N) return false;
    std::wmemcpy(path, dumpFolder, length);
    path[length++] = L'\\';
    for (const char* c = name; *c != '\0'; ++c) path[length++] = static_cast<wchar_t>(*c);  // digits and hex: ASCII
    path[length] = L'\0';
    return true;
}

bool WriteDump(MiniDumpWriteDumpFunction writeDump, HANDLE file, EXCEPTION_POINTERS* exception) {
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = ::GetCurrentThreadId();
    info.ExceptionPointers = exception;
    info.ClientPointers = FALSE;  // the pointers are in this process
    return writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal,
                     &info, nullptr, nullptr) != FALSE;
}

}  // namespace

void FormatCrashDumpFileName(const SYSTEMTIME& time, int randomNumber, std::uint64_t suffix,
                             char (&name)[kCrashDumpNameChars]) {
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d-%02d-%02d-%02d-%02d-%08lx%08lx.dmp", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds,
                  randomNumber, static_cast<unsigned long>(suffix >> 32),
                  static_cast<unsigned long>(suffix & 0xFFFFFFFFu));
}

std::string CrashDumpFileName(const SYSTEMTIME& time, int randomNumber, std::uint64_t suffix) {
    char name[kCrashDumpNameChars];
    FormatCrashDumpFileName(time, randomNumber, suffix, name);
    return name;
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception) {
    const MiniDumpWriteDumpFunction writeDump = writeDumpFunction.load();
    if (writeDump == nullptr) return EXCEPTION_EXECUTE_HANDLER;  // nothing could write a dump
    RandomDraw draw = {};
    if (!DrawRandom(draw)) return EXCEPTION_EXECUTE_HANDLER;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char name[kCrashDumpNameChars];
    FormatCrashDumpFileName(now, static_cast<int>(draw.number % 100), draw.suffix, name);
    wchar_t path[MAX_PATH + kCrashDumpNameChars];
    if (!ComposeDumpPath(name, path)) return EXCEPTION_EXECUTE_HANDLER;

    base::unique_hfile file = base::CreateNewFile(path);
    if (!file) return EXCEPTION_EXECUTE_HANDLER;
    if (WriteDump(writeDump, file.get(), exception)) ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashDumpFilter() {
    ::InitOnceExecuteOnce(&filterSupportLoad, &LoadFilterSupport, nullptr, nullptr);
    ::SetUnhandledExceptionFilter(WriteCrashDump);
}

}  // namespace crash
