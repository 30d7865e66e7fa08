// Unix commands for tests that need what Win32 cannot do under Wine: make a
// Unix symbolic link, move a folder aside in the middle of a walk, move the
// X pointer. The test prefix has no drive onto the Unix root, so the build
// copies the few Unix programs the tests use (sh, ln, mv, rm, xdotool where
// installed) into a folder of the build tree, which the prefix reaches.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Runs `script` with the copied sh in `directory` (a Windows path, which is
// the script's working folder); the script finds only the copied programs
// on its PATH. Waits until the script has ended, at most `timeoutMs`.
// Returns the script's exit status; -1 when it could not be started or did
// not end in time (always on Windows, where there is no Unix side).
int RunUnixScript(const std::string& script, const std::wstring& directory, DWORD timeoutMs = 30000);

// `text` quoted for a POSIX shell (single quotes).
std::string ShellQuoted(const std::string& text);

}  // namespace testing_support
