// DbgHelp is not one of the system's known DLLs, so it is never imported:
// it is loaded from System32 only, when a dump is actually written.
#include "crash/crash_dump.h"

#include <dbghelp.h>

#include <cstdio>
#include <cstdlib>

#include "base/unique_handle.h"

namespace crash {
namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

bool WriteDump(HANDLE file, EXCEPTION_POINTERS* exception) {
    base::unique_hmodule dbghelp(
        ::LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!dbghelp) return false;
    auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        ::GetProcAddress(dbghelp.get(), "MiniDumpWriteDump"));
    if (writeDump == nullptr) return false;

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
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char name[kCrashDumpNameChars];
    FormatCrashDumpFileName(now, std::rand() % 100, name);

    base::unique_hfile file(::CreateFileA(name, GENERIC_ALL, FILE_SHARE_READ, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return EXCEPTION_EXECUTE_HANDLER;
    if (WriteDump(file.get(), exception)) ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashDumpFilter() { ::SetUnhandledExceptionFilter(WriteCrashDump); }

}  // namespace crash
