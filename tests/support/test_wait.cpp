#include "tests/support/test_wait.h"

namespace testing_support {

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        const bool late = ::GetTickCount64() >= deadline;
        if (condition()) return true;
        if (late) return false;
        ::Sleep(pollMs);
    }
}

bool WaitUntilGone(const std::wstring& path, DWORD timeoutMs) {
    return WaitUntil([&] { return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; }, timeoutMs);
}

}  // namespace testing_support
