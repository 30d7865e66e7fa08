// Stands in for the browser in the tests of opening web addresses: registered
// as the handler of https addresses, it appends the id of the process that
// started it and the address it was given, a line each, to the file named
// first, in one write before it ends.
//   link_recorder <record file> <address>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

#include "base/unique_handle.h"

namespace {

DWORD ParentProcessId() {
    base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == ::GetCurrentProcessId()) return entry.th32ParentProcessID;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const base::unique_file record(::_wfopen(argv[1], L"ab"));
    if (!record) return 3;
    std::fprintf(record.get(), "%lu\n%ls\n", static_cast<unsigned long>(ParentProcessId()), argv[2]);
    return 0;
}
