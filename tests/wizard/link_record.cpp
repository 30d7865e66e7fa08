#include "tests/wizard/link_record.h"

#include <tlhelp32.h>

#include "base/text.h"
#include "base/unique_handle.h"
#include "tests/support/test_files.h"
#include "tests/support/test_process.h"
#include "tests/support/test_wait.h"

namespace wizard_links {

namespace {

// The recorder's file once it is whole (a line with the parent's id, then
// the address); false while it is missing or still being written.
bool ReadRecord(const std::wstring& path, Record& record) {
    std::string text;
    if (!testing_support::ReadBytes(path, text)) return false;
    const size_t end = text.find('\n');
    if (end == std::string::npos) return false;
    record = Record{static_cast<DWORD>(std::stoul(text.substr(0, end))), text.substr(end + 1)};
    return true;
}

}  // namespace

std::wstring RecorderCommand(const std::wstring& recordFile) {
    const std::wstring self = testing_support::SelfPath();
    const std::wstring recorder = self.substr(0, self.rfind(L'\\') + 1) + L"link_recorder.exe";
    return L"\"" + recorder + L"\" \"" + recordFile + L"\" \"%1\"";
}

Record WaitForRecord(const std::wstring& recordFile, DWORD timeoutMs) {
    Record record;
    testing_support::WaitUntil([&] { return ReadRecord(recordFile, record); }, timeoutMs);
    return record;
}

std::wstring ProcessName(DWORD processId) {
    base::unique_hfile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return L"";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == processId) return base::LowerAsciiLetters(std::wstring_view(entry.szExeFile));
    }
    return L"";
}

}  // namespace wizard_links
