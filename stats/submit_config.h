// Serverlist.ini: where each kind of submission goes and which words must
// appear in it. One section per kind of submission; read through the
// system's INI reader, so section and key names ignore letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

constexpr wchar_t kServerListFileName[] = L"Serverlist.ini";

// Directory of the module holding this code, ending in "\"; nullopt when it
// cannot be found.
std::optional<std::wstring> ProgramDirectory();

// When serverListPath is empty it becomes ProgramDirectory + "Serverlist.ini";
// a path already set is kept. True when the file exists.
bool ResolveServerListPath(std::wstring& serverListPath);

// One section of the file, as a submission uses it.
struct SubmitSection {
    // "SubmitUrl", "SubmitUrl1", "SubmitUrl2" ... up to the first missing or
    // empty one, each as GBK text, at most 259 characters.
    std::vector<std::string> urls;
    // "InputDataKeyWord" and "SubmitDataKeyWord" (at most 255 characters
    // each) split at ";", empty words dropped, each word in the ANSI code page.
    std::vector<std::string> inputKeywords;
    std::vector<std::string> submitKeywords;
};

// Reads the section anew; a missing file, section or key gives empty lists.
SubmitSection ReadSubmitSection(const std::wstring& path, const wchar_t* section);

// The words of `value` between ";" separators, empty ones dropped.
std::vector<std::string> SplitKeywords(const std::string& value);

// True when every keyword (read in the ANSI code page) occurs in `text`,
// letter case included.
bool AllKeywordsOccurIn(const std::vector<std::string>& words, std::wstring_view text);

}  // namespace stats
