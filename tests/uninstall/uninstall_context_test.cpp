#include "uninstall/uninstall_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

class RecordingListener : public uninstall::ISurveyListener {
public:
    void OnSurveyArrived(const SurveyInfo& survey) override { calls.push_back(&survey); }
    std::vector<const SurveyInfo*> calls;
};

// An installation with a complete configuration.
class ReadableInstallation : public testing::Test {
protected:
    ScratchDir root{L"Context"};
    const std::wstring config = std::wstring(kGame) + kSurvey;
    const std::wstring install = MakeInstallation(root, &config);
};

// The context holds no window: the survey goes to whoever listens, once,
// and only a usable reply counts.
TEST_F(ReadableInstallation, SurveyIsHandedToItsListenerOnce) {
    ASSERT_FALSE(install.empty());
    CUninstallContext context(install);
    RecordingListener listener;
    context.SetSurveyListener(&listener);

    context.ParseSurvey(R"({"active":false,"surveyId":3,"survey":[]})");
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(context.SurveyArrived());

    context.ParseSurvey(R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})");
    ASSERT_EQ(listener.calls, (std::vector<const SurveyInfo*>{&context.Survey()}));
    EXPECT_TRUE(context.SurveyArrived());
    EXPECT_EQ(context.Survey().surveyId, 7);

    context.ParseSurvey(R"({"active":true,"surveyId":8,"survey":[]})");
    EXPECT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(context.Survey().surveyId, 7);
}

TEST_F(ReadableInstallation, SurveyWithoutListenerIsStillKept) {
    ASSERT_FALSE(install.empty());
    CUninstallContext context(install);
    context.ParseSurvey(R"({"active":true,"surveyId":5,"survey":[]})");
    EXPECT_TRUE(context.SurveyArrived());
    EXPECT_EQ(context.Survey().surveyId, 5);
}

}  // namespace
