// The crash-dump writer. Installed as the process's unhandled-exception
// filter, it writes a normal minidump of the own process into the program's
// dump folder (crash/dump_folder.h) and lets the system end the process
// silently.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace crash {

// "YYYY-MM-DD-hh-mm-ss-ms-rr-<suffix>.dmp": local time, milliseconds (two
// digits at least), a number from 0 to 99 and a random 64-bit suffix in 16
// hexadecimal digits, drawn from the system's cryptographic generator so
// that no other program can know the name beforehand; no directory part.
// The filter composes it into a buffer of its own, without touching the heap
// of a crashed process.
constexpr size_t kCrashDumpNameChars = 64;
void FormatCrashDumpFileName(const SYSTEMTIME& time, int randomNumber, std::uint64_t suffix,
                             char (&name)[kCrashDumpNameChars]);
std::string CrashDumpFileName(const SYSTEMTIME& time, int randomNumber, std::uint64_t suffix);

// The filter itself; always EXCEPTION_EXECUTE_HANDLER. It calls no loader
// function and creates no folder: until InstallCrashDumpFilter has run once
// it writes nothing.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);

// On the first call loads DbgHelp and the system's random generator (both
// stay loaded until the process ends) and opens the dump folder, creating it
// when missing; it stays open, so that it cannot be swapped for a link. Then
// makes WriteCrashDump the unhandled-exception filter, replacing any other.
// Without the folder, or a folder that is a link, the filter writes nothing.
void InstallCrashDumpFilter();

}  // namespace crash
