// The survey request of the real program and the user's cookies folder
// (pointed at a scratch folder with a Chinese name for each case): a real
// folder keeps the program's cookie jar from one run to the next; a folder
// replaced by a link to another folder leaves the file of that name there as
// it was, and the survey works all the same.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/text.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"
#include "tests/wizard/survey_game_test.h"
#include "tests/wizard/wizard_session.h"

namespace {

using namespace wizard_e2e;
using testing_support::HttpReply;

constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr wchar_t kFolderName[] = L"\u66f2\u5947 Cookies";  // "曲奇 Cookies"
constexpr char kSurvey[] = R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})";
constexpr char kOthersJar[] = "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tothers\t1\n";

class CookieFolderFlowTest : public SurveyGameTest {
protected:
    void SetUp() override {
        SurveyGameTest::SetUp();
        ASSERT_TRUE(cookiesValue.Ready());
        ASSERT_TRUE(cookiesValue.SetText(CookiesFolder()));
        HttpReply survey = HttpReply::Answer(200, kSurvey);
        survey.setCookies = {"visit=1; Path=/"};
        surveyServer.SetReply(survey);
    }

    std::wstring CookiesFolder() const { return root / kFolderName; }
    std::wstring Jar() const { return CookiesFolder() + L"\\VazeClientCookie.txt"; }
    std::wstring OthersJar() const { return root / L"others\\VazeClientCookie.txt"; }

    // One run of the program up to its survey, then cancelled on page 1; the
    // Cookie header of its survey request.
    std::string SurveyRunsAndSends() {
        workspace.WriteConfig(config);
        surveyServer.ClearRequests();
        Wizard wizard(workspace);
        EXPECT_TRUE(wizard.HasWindow());
        EXPECT_TRUE(surveyServer.WaitForRequests(1, 30000)) << "no survey request";
        EXPECT_EQ(Wizard::SurveyOutcome::kQuestionnaire, wizard.WaitForSurveyOutcome(60000))
            << "the survey did not work";
        wizard.Click(kCancelOnPage1);
        EXPECT_EQ(0u, wizard.WaitForExit(60000));
        const auto requests = surveyServer.Requests();
        return requests.empty() ? std::string() : requests[0].cookies;
    }

    testing_support::ScratchDir root{L"cookie-flow"};
    testing_support::ScopedRegistryValue cookiesValue{HKEY_CURRENT_USER, kUserShellFolders, L"Cookies"};
};

TEST_F(CookieFolderFlowTest, RealFolderKeepsTheJarBetweenRuns) {
    ASSERT_TRUE(testing_support::MakeDirectories(CookiesFolder()));
    EXPECT_EQ("", SurveyRunsAndSends());
    std::string jar;
    ASSERT_TRUE(testing_support::ReadBytes(Jar(), jar)) << "no jar in the cookies folder";
    EXPECT_NE(std::string::npos, jar.find("visit\t1")) << jar;
    EXPECT_EQ("visit=1", SurveyRunsAndSends()) << "the second run did not read the jar";
}

TEST_F(CookieFolderFlowTest, FolderReplacedByALinkLeavesTheFileThereAloneAndTheSurveyWorks) {
    ASSERT_TRUE(testing_support::MakeDirectories(base::DirectoryOf(OthersJar())));
    ASSERT_TRUE(testing_support::WriteBytes(OthersJar(), kOthersJar));
    if (testing_support::RunUnixScript("true", root.Path()) != 0) GTEST_SKIP() << "links cannot be made here";
    ASSERT_EQ(0, testing_support::RunUnixScript("ln -s others " + testing_support::ShellQuoted(base::ToUtf8(kFolderName)),
                                                root.Path()));

    EXPECT_EQ("", SurveyRunsAndSends()) << "the file behind the link was read as the jar";
    EXPECT_EQ("", SurveyRunsAndSends()) << "the file behind the link was read as the jar";
    std::string others;
    ASSERT_TRUE(testing_support::ReadBytes(OthersJar(), others));
    EXPECT_EQ(kOthersJar, others) << "the file behind the link was written as the jar";
    testing_support::RunUnixScript("rm -f " + testing_support::ShellQuoted(base::ToUtf8(kFolderName)), root.Path());
}

}  // namespace
