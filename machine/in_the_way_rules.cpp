#include "machine/in_the_way_rules.h"

#include <cwctype>

namespace machine {

namespace {

std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

bool SameTextIgnoringCase(const wchar_t* a, const wchar_t* b, size_t length) {
    return length == 0 ||
           ::CompareStringOrdinal(a, static_cast<int>(length), b, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool IsPathInsideFolder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring inner = WithoutLongPathPrefix(path);
    std::wstring outer = WithoutLongPathPrefix(folder);
    while (!outer.empty() && outer.back() == L'\\') outer.pop_back();
    if (outer.empty() || inner.size() < outer.size()) return false;
    if (!SameTextIgnoringCase(inner.c_str(), outer.c_str(), outer.size())) return false;
    return inner.size() == outer.size() || inner[outer.size()] == L'\\';
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ProgramName(const std::wstring& fileDescription, const std::wstring& imagePath) {
    size_t first = 0;
    size_t last = fileDescription.size();
    while (first < last && std::iswspace(fileDescription[first])) ++first;
    while (last > first && std::iswspace(fileDescription[last - 1])) --last;
    if (last > first) return fileDescription.substr(first, last - first);
    return FileNameOf(imagePath);
}

bool MayBeListed(const ProcessFacts& process, const SearchingProcess& self) {
    if (process.processId == 0 || process.processId == self.processId) return false;
    if (self.parentId != 0 && process.processId == self.parentId) return false;
    if (self.shellId != 0 && process.processId == self.shellId) return false;
    return process.sessionId != 0 && !process.systemAccount;
}

bool ParentIsFirstUninstaller(const std::wstring& parentImage, const std::wstring& ownImage,
                              std::uint64_t parentStartTime, std::uint64_t ownStartTime) {
    const std::wstring parentName = FileNameOf(parentImage);
    const std::wstring ownName = FileNameOf(ownImage);
    if (parentName.empty() || ownName.empty() || parentName.size() != ownName.size()) return false;
    return SameTextIgnoringCase(parentName.c_str(), ownName.c_str(), ownName.size()) && parentStartTime != 0 &&
           parentStartTime <= ownStartTime;
}

void MergeProgram(std::vector<ProgramInTheWay>& programs, const ProgramInTheWay& found) {
    for (ProgramInTheWay& known : programs) {
        if (known.processId != found.processId || known.startTime != found.startTime) continue;
        known.runsFromFolder = known.runsFromFolder || found.runsFromFolder;
        known.holdsFile = known.holdsFile || found.holdsFile;
        if (known.imagePath.empty()) known.imagePath = found.imagePath;
        if (known.name.empty()) known.name = found.name;
        return;
    }
    programs.push_back(found);
}

}  // namespace machine
