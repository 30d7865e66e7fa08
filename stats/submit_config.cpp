/*
 * Finds the server list file and reads one section of it into URLs and keyword lists.
 * ResolveServerListPath fills in a path beside the program when none is set; ReadSubmitSection
 * then reads from the path it is given. Missing keys read as empty text, which gives no URLs or no
 * keywords instead of an error.
 */
#include "stats/submit_config.h"

#include <windows.h>

#include <io.h>

#include "base/module_path.h"
#include "base/text.h"

namespace stats {
namespace {

// Buffers of the INI reads: a URL keeps at most 259 characters, a keyword
// list at most 255.
constexpr DWORD kUrlBufferChars = 260;
constexpr DWORD kKeywordBufferChars = 256;

std::wstring ReadProfileString(const std::wstring& path, const wchar_t* section,
                               const std::wstring& key, DWORD bufferChars) {
    std::wstring value(bufferChars, L'\0');
    const DWORD length = ::GetPrivateProfileStringW(section, key.c_str(), L"", value.data(),
                                                    bufferChars, path.c_str());
    // The returned length excludes the terminator, so this cuts off the unused rest of the buffer.
    value.resize(length);
    return value;
}

std::vector<std::string> ReadSubmitUrls(const std::wstring& path, const wchar_t* section) {
    std::vector<std::string> urls;
    std::wstring key = L"SubmitUrl";
    // Asks for SubmitUrl, SubmitUrl1, SubmitUrl2 and so on until one is missing or empty. A gap
    // hides what follows: without SubmitUrl1, SubmitUrl2 is not read.
    for (unsigned n = 0;;) {
        std::string url = base::ToGbk(ReadProfileString(path, section, key, kUrlBufferChars));
        if (url.empty()) return urls;
        urls.push_back(std::move(url));
        key = L"SubmitUrl" + std::to_wstring(++n);
    }
}

std::vector<std::string> ReadKeywords(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
    return SplitKeywords(base::ToAnsi(ReadProfileString(path, section, key, kKeywordBufferChars)));
}

}  // namespace

std::optional<std::wstring> ProgramDirectory() {
    // The allocation base of our own code is the handle of the module (the
    // executable, or a library) it was linked into.
    MEMORY_BASIC_INFORMATION memory = {};
    if (::VirtualQuery(reinterpret_cast<const void*>(&ProgramDirectory), &memory,
                       sizeof memory) == 0) {
        return std::nullopt;
    }
    std::wstring path = base::ModuleFileName(static_cast<HMODULE>(memory.AllocationBase));
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    const size_t slash = path.rfind(L'\\');
    // The backslash is kept so that a file name can be appended directly: "C:\App\x.exe" gives
    // "C:\App\".
    std::wstring directory = slash == std::wstring::npos ? L".\\" : path.substr(0, slash + 1);
    if (directory.empty()) return std::nullopt;
    return directory;
}

bool ResolveServerListPath(std::wstring& serverListPath) {
    if (serverListPath.empty()) {
        // Without a program directory the path stays empty and the test
        // below fails, which ends the flow.
        if (auto directory = ProgramDirectory()) serverListPath = *directory + kServerListFileName;
    }
    // Mode 0 tests only that the path exists, not that it can be read. A path that was already set
    // is tested but not replaced.
    return !serverListPath.empty() && ::_waccess(serverListPath.c_str(), 0) == 0;
}

SubmitSection ReadSubmitSection(const std::wstring& path, const wchar_t* section) {
    SubmitSection read;
    read.urls = ReadSubmitUrls(path, section);
    read.inputKeywords = ReadKeywords(path, section, L"InputDataKeyWord");
    read.submitKeywords = ReadKeywords(path, section, L"SubmitDataKeyWord");
    return read;
}

std::vector<std::string> SplitKeywords(const std::string& value) {
    std::vector<std::string> words;
    size_t start = 0;
    // Empty pieces are skipped: "a;;b" gives "a" and "b", and an empty value gives no words. Each
    // round moves `start` past the separator, so the loop ends once it passes the end of the text.
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// An empty list passes every text. Words match as exact, case-sensitive substrings, anywhere in
// the text and in any order.
bool AllKeywordsOccurIn(const std::vector<std::string>& words, std::wstring_view text) {
    for (const std::string& word : words) {
        if (text.find(base::FromCodePage(word, CP_ACP)) == std::wstring_view::npos) return false;
    }
    return true;
}

}  // namespace stats
