// The crash-dump writer. Installed as the process's unhandled-exception
// filter, it writes a normal minidump of the own process into the current
// directory and lets the system end the process silently.
#pragma once

#include <windows.h>

#include <string>

namespace crash {

// "YYYY-MM-DD-hh-mm-ss-ms-rr.dmp": local time, milliseconds (two digits at
// least) and a number from 0 to 99; no directory part. The filter composes
// it into a buffer of its own, without touching the heap of a crashed process.
constexpr size_t kCrashDumpNameChars = 64;
void FormatCrashDumpFileName(const SYSTEMTIME& time, int randomNumber,
                             char (&name)[kCrashDumpNameChars]);
std::string CrashDumpFileName(const SYSTEMTIME& time, int randomNumber);

// The filter itself; always EXCEPTION_EXECUTE_HANDLER. It calls no loader
// function: until InstallCrashDumpFilter has run once it writes nothing.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);

// Loads DbgHelp on the first call (it stays loaded until the process ends),
// then makes WriteCrashDump the unhandled-exception filter, replacing any other.
void InstallCrashDumpFilter();

}  // namespace crash
