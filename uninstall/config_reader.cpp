#include "uninstall/config_reader.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "base/text.h"
#include "uninstall/install_folder.h"

namespace uninstall {

namespace {

// The whole value of a key. The profile interface cuts a value that does not
// fit to one character less than the buffer, so a value that fills it is read
// again into a larger one. False for a value that not even kMaxKeyListChars
// hold.
bool ReadValue(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* fallback,
               std::wstring& value) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetPrivateProfileStringW(section, key, fallback, buffer.data(),
                                                        static_cast<DWORD>(buffer.size()), path.c_str());
        if (length + 1 < buffer.size()) {
            value.assign(buffer.data(), length);
            return true;
        }
        if (buffer.size() >= kMaxKeyListChars) return false;
        buffer.resize(std::min<size_t>(buffer.size() * 4, kMaxKeyListChars));
    }
}

// A value the configuration needs: false when it is missing, empty or too long.
bool ReadRequired(const std::wstring& path, const wchar_t* section, const wchar_t* key, std::wstring& value) {
    return ReadValue(path, section, key, L"", value) && !value.empty();
}

// The names of all keys of a section, as the profile interface lists them.
// False when the list does not fit in kMaxKeyListChars: the interface then
// returns as much as fits, and that part is no list to rely on.
bool KeyNames(const std::wstring& path, const wchar_t* section, std::vector<std::wstring>& names) {
    std::vector<wchar_t> buffer(4096);
    for (;;) {
        const DWORD length = ::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(),
                                                        static_cast<DWORD>(buffer.size()), path.c_str());
        if (length + 2 < buffer.size()) {
            for (const wchar_t* name = buffer.data(); *name != L'\0'; name += wcslen(name) + 1) {
                names.emplace_back(name);
            }
            return true;
        }
        if (buffer.size() >= kMaxKeyListChars) return false;
        buffer.resize(std::min<size_t>(buffer.size() * 4, kMaxKeyListChars));
    }
}

// A list key is the decimal text of its position, without leading zeros.
bool IsListKey(const std::wstring& name, long long count, long long& position) {
    if (name.empty() || name.size() > 18) return false;
    if (name.size() > 1 && name[0] == L'0') return false;
    long long value = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    position = value;
    return value < count;
}

// Reads keys "0" .. totalnum-1 of a list section in position order. Only the
// keys present are visited, so a huge totalnum costs nothing; the result is
// the same as asking for every position, since absent keys are skipped.
// False when the section's keys cannot be listed whole (nothing is added
// then) or a value cannot be read whole.
template <typename Add>
bool ReadList(const std::wstring& path, const wchar_t* section, Add add) {
    std::wstring total;
    if (!ReadValue(path, section, L"totalnum", L"0", total)) return false;
    const long long count = ParseTotalNum(total);
    if (count <= 0) return true;
    std::vector<std::wstring> names;
    if (!KeyNames(path, section, names)) return false;
    std::vector<std::pair<long long, std::wstring>> present;
    for (const std::wstring& name : names) {
        long long position = 0;
        if (IsListKey(name, count, position)) present.emplace_back(position, name);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    std::wstring value;
    for (const auto& entry : present) {
        if (!ReadValue(path, section, entry.second.c_str(), L"", value)) return false;
        if (!value.empty()) add(value);
    }
    return true;
}

}  // namespace

long long ParseTotalNum(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - L'0'), INT_MAX);
    }
    return negative ? -value : value;
}

bool ReadUninstallConfig(const std::wstring& givenPath, const std::wstring& installDir, UninstallConfig& config) {
    // The folder as named, also where its name ends in a blank or a dot.
    const std::wstring configPath = VerbatimPath(givenPath);
    if (!ReadRequired(configPath, L"game", L"chsName", config.chsName)) return false;
    if (!ReadRequired(configPath, L"game", L"enName", config.enName)) return false;
    std::wstring value;
    if (!ReadRequired(configPath, L"game", L"Gameid", value)) return false;
    config.gameId = base::ToUtf8(value);
    if (!ReadValue(configPath, L"game", L"Gversion", L"", value)) return false;
    config.gameVersion = base::ToUtf8(value);
    if (!ReadValue(configPath, L"game", L"website", L"", config.website)) return false;
    if (!ReadRequired(configPath, L"survey", L"surveytoken", value)) return false;
    config.surveyToken = base::ToUtf8(value);
    if (!ReadRequired(configPath, L"survey", L"surveyurl", value)) return false;
    config.surveyUrl = base::ToUtf8(value);

    const auto addSkip = [&installDir](std::vector<std::wstring>& list) {
        return [&installDir, &list](const std::wstring& value) {
            std::wstring entry;
            if (SkipListEntry(installDir, value, entry)) list.push_back(std::move(entry));
        };
    };
    if (!ReadList(configPath, L"SkipDir", addSkip(config.skipDirs))) return false;
    if (!ReadList(configPath, L"SkipFile", addSkip(config.skipFiles))) return false;
    // Shortcuts that cannot be listed whole are not removed at all.
    ReadList(configPath, L"shortcut", [&](const std::wstring& v) { config.shortcuts.push_back(v); });
    return true;
}

bool NormalizeSkipValue(std::wstring_view value, std::wstring& normalized) {
    normalized.clear();
    bool leading = true;  // no segment kept yet
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find_first_of(L"\\/", start);
        if (end == std::wstring_view::npos) end = value.size();
        const std::wstring_view segment = value.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || (leading && segment == L".")) continue;
        if (segment == L"..") return false;
        if (!leading) normalized += L'\\';
        normalized += segment;
        leading = false;
    }
    return !normalized.empty();
}

bool SkipListEntry(const std::wstring& installDir, std::wstring_view value, std::wstring& entry) {
    std::wstring normalized;
    if (!NormalizeSkipValue(value, normalized)) return false;
    entry = base::LowerAsciiLetters(installDir + L"\\" + normalized);
    return true;
}

}  // namespace uninstall
