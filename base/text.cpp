/*
 * Converts text between UTF-16 and code-page bytes through one general converter per direction,
 * which the UTF-8, ANSI and GBK functions call with a fixed code page. Each converter calls the
 * system twice, once for the size and once to fill a string of that size. The ASCII lower-casing
 * and the path cutting stand apart from this, and no state is shared.
 */
#include "base/text.h"

#include <windows.h>

namespace base {

std::string ToCodePage(std::wstring_view text, unsigned codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The explicit length, unlike -1, adds no terminating null to the count, so needed is exactly
    // the size of the result.
    const int needed = ::WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string result(static_cast<size_t>(needed), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    return result;
}

std::wstring FromCodePage(std::string_view text, unsigned codePage) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring result(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), needed);
    return result;
}

std::string ToUtf8(std::wstring_view text) { return ToCodePage(text, CP_UTF8); }
std::wstring FromUtf8(std::string_view text) { return FromCodePage(text, CP_UTF8); }
std::string ToAnsi(std::wstring_view text) { return ToCodePage(text, CP_ACP); }
std::string ToGbk(std::wstring_view text) { return ToCodePage(text, kCodePageGbk); }
std::wstring FromGbk(std::string_view text) { return FromCodePage(text, kCodePageGbk); }

template <typename Char>
static std::basic_string<Char> LowerAscii(std::basic_string_view<Char> text) {
    std::basic_string<Char> result(text);
    for (Char& c : result) {
        // 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'.
        if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
    }
    return result;
}

std::wstring LowerAsciiLetters(std::wstring_view text) { return LowerAscii(text); }
std::string LowerAsciiLetters(std::string_view text) { return LowerAscii(text); }

std::wstring DirectoryOf(std::wstring_view path) {
    const size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring_view::npos) return {};
    // "C:\a\b.txt" gives "C:\a", and "C:\a\" gives "C:\a" too.
    return std::wstring(path.substr(0, last));
}

}  // namespace base
