/*
 * Compares the start of a lowercased copy of the address with two web schemes.
 */
#include "wizard/web_address.h"

#include "base/text.h"

namespace wizard {

bool IsWebAddress(std::wstring_view address) {
    const std::wstring lower = base::LowerAsciiLetters(address);
    const std::wstring_view text = lower;
    auto startsWith = [&](std::wstring_view prefix) {
        return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
    };
    return startsWith(L"http://") || startsWith(L"https://");
}

}  // namespace wizard
