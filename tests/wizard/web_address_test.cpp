#include <gtest/gtest.h>

#include "wizard/web_address.h"

namespace {

TEST(IsWebAddress, OnlyHttpAndHttpsAddressesMayBeOpened) {
    struct Case {
        const wchar_t* address;
        bool open;
    } cases[] = {
        {L"https://example.com/", true},
        {L"http://example.org/game?id=1", true},
        {L"HTTPS://EXAMPLE.NET", true},
        {L"", false},
        {L"http://", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"file:///C:/Windows/System32/cmd.exe", false},
        {L"cmd.exe /c del *", false},
        {L" https://example.com/", false},
        {L"javascript:alert(1)", false},
        {L"\\\\server\\share\\setup.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wizard::IsWebAddress(c.address), c.open) << c.address;
}

}  // namespace
