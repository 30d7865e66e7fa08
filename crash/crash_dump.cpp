// DbgHelp is not one of the system's known DLLs, so it is never imported: it
// is loaded from System32 only. It is loaded when the filter is installed,
// never inside the filter: a crashed process may hold the loader's lock or the
// heap's, and a load from the filter would then wait forever. Once loaded it
// stays for the rest of the process, because the filter may run at any moment
// until the process ends.
#include "crash/crash_dump.h"

#include <dbghelp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/unique_handle.h"

namespace crash {
namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

// Both are plain data with no destructor, so nothing tears them down at exit
// while another thread may still crash.
INIT_ONCE dbgHelpLoad = INIT_ONCE_STATIC_INIT;
std::atomic<MiniDumpWriteDumpFunction> writeDumpFunction{nullptr};

BOOL CALLBACK LoadDbgHelp(PINIT_ONCE, PVOID, PVOID*) {
    // Deliberately never freed (see the top of this file).
    HMODULE dbghelp = ::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dbghelp != nullptr) {
        writeDumpFunction = reinterpret_cast<MiniDumpWriteDumpFunction>(
            ::GetProcAddress(dbghelp, "MiniDumpWriteDump"));
    }
    return TRUE;  // a missing DbgHelp is final: the filter then writes nothing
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

void FormatCrashDumpFileName(const SYSTEMTIME& time, int randomNumber,
                             char (&name)[kCrashDumpNameChars]) {
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d-%02d-%02d-%02d-%02d.dmp", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                  time.wMilliseconds, randomNumber);
}

std::string CrashDumpFileName(const SYSTEMTIME& time, int randomNumber) {
    char name[kCrashDumpNameChars];
    FormatCrashDumpFileName(time, randomNumber, name);
    return name;
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception) {
    const MiniDumpWriteDumpFunction writeDump = writeDumpFunction.load();
    if (writeDump == nullptr) return EXCEPTION_EXECUTE_HANDLER;  // nothing could write a dump
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char name[kCrashDumpNameChars];
    FormatCrashDumpFileName(now, std::rand() % 100, name);

    base::unique_hfile file(::CreateFileA(name, GENERIC_ALL, FILE_SHARE_READ, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return EXCEPTION_EXECUTE_HANDLER;
    if (WriteDump(writeDump, file.get(), exception)) ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashDumpFilter() {
    ::InitOnceExecuteOnce(&dbgHelpLoad, &LoadDbgHelp, nullptr, nullptr);
    ::SetUnhandledExceptionFilter(WriteCrashDump);
}

}  // namespace crash
