// Waiting, with a deadline, for what a test can only look at again and again:
// a file another process writes, a window it opens, a value a thread sets.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace testing_support {

// Asks `condition` until it holds, every pollMs; false when timeoutMs passed
// first. The condition is asked once more at the deadline, so a slow poll
// cannot make a wait fail that would have succeeded.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = 50);

// Waits until nothing is left at `path`; false after timeoutMs.
bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs);

}  // namespace testing_support
