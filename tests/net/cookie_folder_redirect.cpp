#include "tests/net/cookie_folder_redirect.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

namespace net_test {
namespace {

constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kCookiesValue[] = L"Cookies";
// "曲奇饼干" (cookies), then a Latin letter outside ASCII.
constexpr wchar_t kFolderName[] = L"\u66f2\u5947\u997c\u5e72 Cook\u00efes";

std::wstring redirectedFolder;

class CookieFolderRedirect : public testing::Environment {
public:
    void SetUp() override {
        cookies_ = std::make_unique<testing_support::ScopedRegistryValue>(HKEY_CURRENT_USER, kUserShellFolders,
                                                                          kCookiesValue);
        ASSERT_TRUE(cookies_->Ready());
        scratch_ = std::make_unique<testing_support::ScratchDir>(L"cookies");
        redirectedFolder = *scratch_ / kFolderName;
        ASSERT_TRUE(::CreateDirectoryW(redirectedFolder.c_str(), nullptr));
        ASSERT_TRUE(cookies_->SetText(redirectedFolder));
    }

    void TearDown() override {
        cookies_.reset();
        scratch_.reset();
    }

private:
    std::unique_ptr<testing_support::ScopedRegistryValue> cookies_;
    std::unique_ptr<testing_support::ScratchDir> scratch_;
};

// gtest owns and runs the environment.
testing::Environment* const installed = testing::AddGlobalTestEnvironment(new CookieFolderRedirect);

}  // namespace

const std::wstring& RedirectedCookiesFolder() { return redirectedFolder; }

}  // namespace net_test
