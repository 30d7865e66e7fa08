#include "uninstall/uninstall_context.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_files.h"

namespace {

using testing_support::MakeDirectories;
using testing_support::ScratchDir;
using testing_support::WriteUtf16File;

const wchar_t kGame[] = L"[game]\r\nchsName=G\r\nenName=None\r\nGameid=1\r\n";
const wchar_t kSurvey[] = L"[survey]\r\nsurveytoken=t\r\nsurveyurl=http://127.0.0.1:9/\r\n";

// An installation folder "Game" in `root`, with `config` as its
// installedFileList.txt unless it is nullptr; empty when it cannot be made.
std::wstring MakeInstallation(const ScratchDir& root, const std::wstring* config) {
    const std::wstring install = root / L"Game";
    if (!MakeDirectories(install)) return {};
    if (config != nullptr && !WriteUtf16File(install + L"\\installedFileList.txt", *config)) return {};
    return install;
}

// The context tells nobody: an unreadable configuration is a value the entry
// point turns into its message, so building a context never waits on a box.
TEST(UninstallContextTest, ConfigurationFailureIsReturnedNotShown) {
    struct Case {
        const char* name;
        bool writeFile;
        std::wstring text;
        bool read;
    } cases[] = {
        {"complete configuration", true, std::wstring(kGame) + kSurvey, true},
        {"no configuration file", false, L"", false},
        {"empty chsName", true, std::wstring(L"[game]\r\nchsName=\r\nenName=None\r\nGameid=1\r\n") + kSurvey, false},
        {"no survey section", true, kGame, false},
    };
    for (const Case& c : cases) {
        ScratchDir root(L"Context");
        const std::wstring install = MakeInstallation(root, c.writeFile ? &c.text : nullptr);
        ASSERT_FALSE(install.empty()) << c.name;
        const CUninstallContext context(install);
        EXPECT_EQ(context.ConfigRead(), c.read) << c.name;
        // No working files for a configuration that could not be read.
        EXPECT_EQ(context.ServerListPath().empty(), !c.read) << c.name;
    }
}

// An installation with a complete configuration.
class ReadableInstallation : public testing::Test {
protected:
    ScratchDir root{L"Context"};
    const std::wstring config = std::wstring(kGame) + kSurvey;
    const std::wstring install = MakeInstallation(root, &config);
};

// The survey's reply finds the context through the process's instance: the
// newest context, and none once it is destroyed.
TEST_F(ReadableInstallation, TheInstanceIsTheNewestContextAndNoneAfterIt) {
    ASSERT_FALSE(install.empty());
    {
        CUninstallContext first(install);
        EXPECT_EQ(UninstallContextInstance(), &first);
        {
            CUninstallContext second(install);
            EXPECT_EQ(UninstallContextInstance(), &second);
        }
        EXPECT_EQ(UninstallContextInstance(), nullptr);
    }
    EXPECT_EQ(UninstallContextInstance(), nullptr);
}

}  // namespace
