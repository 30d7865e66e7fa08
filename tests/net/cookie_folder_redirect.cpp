#include "tests/net/cookie_folder_redirect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/unique_handle.h"
#include "tests/support/test_files.h"

namespace net_testing {
namespace {

constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kCookiesValue[] = L"Cookies";
// "曲奇饼干" (cookies), then a Latin letter outside ASCII.
constexpr wchar_t kFolderName[] = L"\u66f2\u5947\u997c\u5e72 Cook\u00efes";

std::wstring redirectedFolder;

class CookieFolderRedirect : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0,
                                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key_.put(), nullptr));
        DWORD size = 0;
        hadValue_ = ::RegQueryValueExW(key_.get(), kCookiesValue, nullptr, &oldType_, nullptr, &size) ==
                    ERROR_SUCCESS;
        if (hadValue_) {
            oldData_.resize(size);
            ASSERT_EQ(ERROR_SUCCESS, ::RegQueryValueExW(key_.get(), kCookiesValue, nullptr, &oldType_,
                                                        oldData_.data(), &size));
            oldData_.resize(size);
        }
        scratch_ = std::make_unique<testing_support::ScratchDir>(L"cookies");
        redirectedFolder = *scratch_ / kFolderName;
        ASSERT_TRUE(::CreateDirectoryW(redirectedFolder.c_str(), nullptr));
        const auto* data = reinterpret_cast<const BYTE*>(redirectedFolder.c_str());
        const DWORD bytes = static_cast<DWORD>((redirectedFolder.size() + 1) * sizeof(wchar_t));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key_.get(), kCookiesValue, 0, REG_SZ, data, bytes));
    }

    void TearDown() override {
        if (!key_) return;
        if (hadValue_)
            ::RegSetValueExW(key_.get(), kCookiesValue, 0, oldType_, oldData_.data(),
                             static_cast<DWORD>(oldData_.size()));
        else
            ::RegDeleteValueW(key_.get(), kCookiesValue);
        scratch_.reset();
    }

private:
    base::unique_hkey key_;
    bool hadValue_ = false;
    DWORD oldType_ = REG_NONE;
    std::vector<BYTE> oldData_;
    std::unique_ptr<testing_support::ScratchDir> scratch_;
};

// gtest owns and runs the environment.
testing::Environment* const installed = testing::AddGlobalTestEnvironment(new CookieFolderRedirect);

}  // namespace

const std::wstring& RedirectedCookiesFolder() { return redirectedFolder; }

}  // namespace net_testing
