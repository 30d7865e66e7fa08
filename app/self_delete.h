// The last act of a completed uninstall: the running executable hands its own
// deletion to the command interpreter and exits.
#pragma once

#include <optional>
#include <string>

namespace app {

// The interpreter's command, run without the user's AutoRun commands and
// without delayed expansion: delete "<path>", and while the file is still
// there (this process has not ended yet) wait a second with "<ping>" on
// loopback and try again, at most kSelfDeleteAttempts times. Nothing when a
// path holds a character the interpreter would treat specially even inside
// quotes ('%', '"').
inline constexpr int kSelfDeleteAttempts = 30;
std::optional<std::wstring> BuildSelfDeleteParameters(const std::wstring& shortPath, const std::wstring& pingPath);

// Starts System32's cmd.exe at idle priority, working in the system folder,
// to delete the running executable by its short path, raises this process so
// that it exits first, and returns.
// Does nothing when a prerequisite is missing or the start fails.
void LaunchSelfDelete();

}  // namespace app
