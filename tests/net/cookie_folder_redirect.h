// Points the current user's cookies folder (its "User Shell Folders" entry)
// at a scratch folder whose name holds Chinese letters, for the whole test
// program: the transfers of the tests keep their cookie jar there, so no test
// reads, rewrites or removes the real cookies folder of the user running it,
// and the jar's path is one the ANSI code page cannot spell. The entry is put
// back as it was when the program ends.
//
// Linking cookie_folder_redirect.cpp into a test program installs it; it is
// in place before the first test, so before the jar's path is first computed.
#pragma once

#include <string>

namespace net_test {

// The redirected cookies folder (exists while the tests run).
const std::wstring& RedirectedCookiesFolder();

}  // namespace net_test
