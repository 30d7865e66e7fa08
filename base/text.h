// Text conversions through the system's code-page conversion. An empty input
// gives an empty output; characters the target code page lacks become its
// default character, as WideCharToMultiByte does.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr unsigned kCodePageGbk = 936;

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
std::string ToCodePage(std::wstring_view text, unsigned codePage);
std::wstring FromCodePage(std::string_view text, unsigned codePage);
std::string ToAnsi(std::wstring_view text);  // the system ANSI code page (CP_ACP)
std::string ToGbk(std::wstring_view text);
std::wstring FromGbk(std::string_view text);

// Lower-cases the letters A to Z only; every other character is kept, so the
// result does not depend on the user's locale.
std::wstring LowerAsciiLetters(std::wstring_view text);
std::string LowerAsciiLetters(std::string_view text);

// Everything up to, not including, the last "\" or "/"; empty without one.
std::wstring DirectoryOf(std::wstring_view path);

}  // namespace base
