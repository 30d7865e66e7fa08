#include "machine/os_code.h"

#include <cstdio>
#include <vector>

#include "base/unique_handle.h"

namespace machine {

const char* CodePageClassOf(unsigned codePage) {
    switch (codePage) {
        case 936: case 950: case 10002: case 10008: case 20000: case 20002: case 20936: case 50227:
        case 50229: case 50935: case 50936: case 51936: case 51950: case 52936: case 54936:
            return "0";
        case 1252:
            return "1";
        default:
            return "2";
    }
}

const char* BitnessOf(WORD processorArchitecture) {
    return processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                   processorArchitecture == PROCESSOR_ARCHITECTURE_IA64
               ? "64"
               : "32";
}

std::string FormatOsCode(int major, int minor, const std::string& servicePack, const std::string& bitness,
                         const std::string& codePageClass) {
    const char* format = "%d%d%s%s%s";
    const int length = std::snprintf(nullptr, 0, format, major, minor, servicePack.c_str(), bitness.c_str(),
                                     codePageClass.c_str());
    if (length <= 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, major, minor, servicePack.c_str(), bitness.c_str(),
                  codePageClass.c_str());
    return std::string(text.data(), static_cast<size_t>(length));
}

int GetCodePageClass(std::string& codePageClass) {
    codePageClass = CodePageClassOf(::GetACP());
    return 1;
}

namespace {

using RtlGetNtVersionNumbersFunction = void(WINAPI*)(DWORD*, DWORD*, DWORD*);

std::string ServicePackText() {
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof version;  // the extended record, 284 bytes
    static_assert(sizeof(OSVERSIONINFOEXW) == 284, "extended version record");
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return "0";
    return std::to_string(version.wServicePackMajor);
}

}  // namespace

int GetOsCode(std::string& osCode) {
    osCode.clear();
    SYSTEM_INFO system = {};
    ::GetNativeSystemInfo(&system);  // the system's bitness, also for a 32-bit process
    const std::string bitness = BitnessOf(system.wProcessorArchitecture);
    std::string codePageClass;
    GetCodePageClass(codePageClass);
    std::string servicePack = ServicePackText();

    DWORD major = 0;
    DWORD minor = 0;
    bool fromNtdll = false;
    base::unique_hmodule ntdll(::LoadLibraryW(L"ntdll.dll"));  // a known DLL, always from the system
    if (!ntdll) {
        major = 9;
        minor = 9;
    } else if (const auto getNumbers = reinterpret_cast<RtlGetNtVersionNumbersFunction>(
                   ::GetProcAddress(ntdll.get(), "RtlGetNtVersionNumbers"))) {
        DWORD build = 0;
        getNumbers(&major, &minor, &build);
        fromNtdll = true;
    }
    ntdll.reset();
    if (!fromNtdll) servicePack = "9";

    osCode = FormatOsCode(static_cast<int>(major), static_cast<int>(minor), servicePack, bitness, codePageClass);
    return fromNtdll ? 1 : 0;
}

}  // namespace machine
