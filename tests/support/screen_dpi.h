// The screen's dots per inch for the programs a test or bench starts: Wine
// reads the user's "Control Panel\Desktop" LogPixels value when a program
// starts. The value that was there (or its absence) comes back when the
// owner goes.
#pragma once

#include <windows.h>

#include "base/unique_handle.h"

namespace testing_support {

class ScopedScreenDpi {
public:
    explicit ScopedScreenDpi(DWORD dpi);
    ~ScopedScreenDpi();
    ScopedScreenDpi(const ScopedScreenDpi&) = delete;
    ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;
    bool IsSet() const { return set_; }

private:
    base::unique_hkey key_;
    DWORD previous_ = 0;
    bool hadValue_ = false;
    bool set_ = false;
};

}  // namespace testing_support
