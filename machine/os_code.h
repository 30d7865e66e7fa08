// The operating-system code text sent with every statistics record: major
// and minor version, service pack, system bitness and a class of the ANSI
// code page, written one after another ("611640" is Windows 7 SP1, 64-bit,
// a Chinese code page).
#pragma once

#include <windows.h>

#include <string>

namespace machine {

// "0" for the Chinese code pages, "1" for 1252, "2" for every other.
const char* CodePageClassOf(unsigned codePage);
// "64" for x64 and Itanium processor architectures, "32" otherwise.
const char* BitnessOf(WORD processorArchitecture);
// "%d%d%s%s%s" of the five fields; empty if the text cannot be formed.
std::string FormatOsCode(int major, int minor, const std::string& servicePack, const std::string& bitness,
                         const std::string& codePageClass);

// Fills `codePageClass` with the class of the current ANSI code page; returns 1.
int GetCodePageClass(std::string& codePageClass);

// Replaces `osCode` with the text for the running system. Returns 1 when the
// version numbers came from ntdll's RtlGetNtVersionNumbers, else 0 (the text
// then begins with 999 or 009).
int GetOsCode(std::string& osCode);

}  // namespace machine
