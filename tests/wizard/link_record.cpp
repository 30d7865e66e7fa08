/*
 * Builds the command that starts the recorder and reads back what it wrote. Waiting rereads the
 * whole file on each poll, and the process lookups take a new list of running processes on each
 * call.
 */
#include "tests/wizard/link_record.h"

#include <algorithm>

#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"

namespace wizard_links {

std::wstring RecorderCommand(const std::wstring& recordFile) {
    const std::wstring self = testing_support::SelfPath();
    // Adding 1 keeps the backslash, so C:\t\a.exe gives C:\t\link_recorder.exe.
    const std::wstring recorder = self.substr(0, self.rfind(L'\\') + 1) + L"link_recorder.exe";
    // The quotes keep a path with spaces one argument; the shell puts the address in place of %1.
    return L"\"" + recorder + L"\" \"" + recordFile + L"\" \"%1\"";
}

std::vector<Record> ReadRecords(const std::wstring& recordFile) {
    std::vector<Record> records;
    std::string text;
    if (!testing_support::ReadBytes(recordFile, text)) return records;
    for (size_t start = 0;;) {
        const size_t idEnd = text.find('\n', start);
        const size_t addressEnd = idEnd == std::string::npos ? idEnd : text.find('\n', idEnd + 1);
        // A record counts once both its newlines are there: "12\nab\n34\n" gives only 12 with ab.
        if (addressEnd == std::string::npos) return records;
        // std::stoul throws when the id line does not start with a number.
        records.push_back(Record{static_cast<DWORD>(std::stoul(text.substr(start, idEnd - start))),
                                 text.substr(idEnd + 1, addressEnd - idEnd - 1)});
        start = addressEnd + 1;
    }
}

Record WaitForRecord(const std::wstring& recordFile, DWORD timeoutMs) {
    std::vector<Record> records;
    testing_support::WaitUntil(
        [&] {
            records = ReadRecords(recordFile);
            return !records.empty();
        },
        timeoutMs);
    return records.empty() ? Record{} : records.front();
}

bool RecorderRunning() {
    const std::vector<testing_support::RunningProcess> processes = testing_support::RunningProcesses();
    return std::any_of(processes.begin(), processes.end(), [](const testing_support::RunningProcess& process) {
        return process.image == L"link_recorder.exe";
    });
}

std::wstring ProcessName(DWORD processId) {
    for (const testing_support::RunningProcess& process : testing_support::RunningProcesses()) {
        // A process that has already ended is not found, even if a record names it.
        if (process.id == processId) return process.image;
    }
    return L"";
}

}  // namespace wizard_links
