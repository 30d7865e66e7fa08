// What the link recorder (link_recorder.exe) was given: registered as the
// handler of https addresses or of folders, it stands in for the browser or
// the file manager and appends which process started it and with what.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wizard_links {

// The handler command that runs the recorder (beside the test program),
// writing into `recordFile`.
std::wstring RecorderCommand(const std::wstring& recordFile);

struct Record {
    DWORD parent = 0;     // the process that started the recorder
    std::string address;  // what it was given, UTF-8
};

// The whole records of the recorder's file in the order written (a line
// with the parent's id, then one with the address, each); none while the
// file is missing.
std::vector<Record> ReadRecords(const std::wstring& recordFile);
// Waits for the recorder's first record; an empty record after timeoutMs.
Record WaitForRecord(const std::wstring& recordFile, DWORD timeoutMs);
// Whether a link recorder, of this case or of another program's, runs.
bool RecorderRunning();

// The image name of a running process, lower-cased; empty when not found.
std::wstring ProcessName(DWORD processId);

}  // namespace wizard_links
