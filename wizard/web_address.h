// Which texts the wizard may hand to the shell to open.
#pragma once

#include <string_view>

namespace wizard {

// True for addresses beginning with "http://" or "https://" (any letter
// case); anything else — a program path, a file, another scheme — is never
// opened.
bool IsWebAddress(std::wstring_view address);

}  // namespace wizard
