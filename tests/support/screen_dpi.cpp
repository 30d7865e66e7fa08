#include "tests/support/screen_dpi.h"

namespace testing_support {

namespace {
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";
}  // namespace

ScopedScreenDpi::ScopedScreenDpi(DWORD dpi) {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                          key_.put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    DWORD size = sizeof(previous_);
    DWORD type = 0;
    hadValue_ = ::RegQueryValueExW(key_.get(), kLogPixels, nullptr, &type, reinterpret_cast<BYTE*>(&previous_),
                                   &size) == ERROR_SUCCESS &&
                type == REG_DWORD;
    set_ = ::RegSetValueExW(key_.get(), kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)) ==
           ERROR_SUCCESS;
}

ScopedScreenDpi::~ScopedScreenDpi() {
    if (!set_) return;
    if (hadValue_) {
        ::RegSetValueExW(key_.get(), kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_),
                         sizeof(previous_));
    } else {
        ::RegDeleteValueW(key_.get(), kLogPixels);
    }
}

}  // namespace testing_support
