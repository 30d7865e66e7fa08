/*
 * Reads and replaces resources in a program file on disk. To redirect a copy, a caller reads the
 * list, passes it through PointServerListAt, which only edits text, and writes the result back
 * through ReplaceServerList.
 */
#include "tests/wizard/server_list_resource.h"

#include <windows.h>

#include <sstream>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"

namespace wizard_e2e {

namespace {
constexpr wchar_t kResourceType[] = L"STATISCNF";
constexpr WORD kServerListId = 105;
// Resources are keyed by language too: another one here would add a second entry beside the old
// instead of replacing it.
constexpr WORD kResourceLanguage = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}  // namespace

std::string ReadServerList(const std::wstring& program) {
    return testing_support::ProgramResource(program, kResourceType, kServerListId);
}

std::string PointServerListAt(const std::string& serverList, unsigned short port) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    std::istringstream lines(serverList);
    std::string result;
    std::string line;
    while (std::getline(lines, line)) {
        const size_t scheme = line.find("://");
        if (line.rfind("SubmitUrl", 0) == 0 && scheme != std::string::npos) {
            const size_t valueStart = line.find('=') + 1;
            const size_t path = line.find('/', scheme + 3);
            line = line.substr(0, valueStart) + origin + (path == std::string::npos ? "/" : line.substr(path));
        }
        result += line + "\n";
    }
    return result;
}

bool ReplaceServerList(const std::wstring& program, const std::string& serverList) {
    return ReplaceProgramResource(program, kResourceType, kServerListId, serverList);
}

bool ReplaceProgramResource(const std::wstring& program, const wchar_t* type, WORD id, const std::string& bytes) {
    base::unique_resource_update update(::BeginUpdateResourceW(program.c_str(), FALSE));
    if (!update) return false;
    if (!::UpdateResourceW(update.get(), type, MAKEINTRESOURCEW(id), kResourceLanguage,
                           const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()))) {
        return false;  // the owner discards the update
    }
    // Ending the update closes the handle even on failure, so ownership is released first.
    return ::EndUpdateResourceW(update.release(), FALSE) != FALSE;
}

}  // namespace wizard_e2e
