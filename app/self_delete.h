// The last act of a completed uninstall: the running executable hands its own
// deletion to the command interpreter and exits.
#pragma once

#include <optional>
#include <string>

namespace app {

// "/c del \"<path>\" > nul", or nothing when the path holds a character the
// interpreter would treat specially even inside quotes ('%', '"').
std::optional<std::wstring> BuildSelfDeleteParameters(const std::wstring& shortPath);

// Starts System32's cmd.exe at idle priority to delete the running executable
// by its short path, raises this process so that it exits first, and returns.
// Does nothing when a prerequisite is missing or the start fails.
void LaunchSelfDelete();

}  // namespace app
