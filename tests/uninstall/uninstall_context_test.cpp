#include "uninstall/uninstall_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "net/http_request.h"
#include "tests/support/http_test_server.h"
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

// Called on the dispatcher thread when the context requests its survey
// itself; the test reads after the outcomes it waits for.
class RecordingListener : public uninstall::ISurveyListener {
public:
    void OnSurveyArrived(const SurveyInfo& survey) override { Record(&survey); }
    void OnNoSurvey() override { Record(nullptr); }
    // Waits until `count` outcomes were told; false after timeoutMs.
    bool WaitForOutcomes(size_t count, unsigned timeoutMs) {
        std::unique_lock<std::mutex> hold(lock_);
        return told_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return calls.size() >= count; });
    }
    // Every outcome in order: the survey handed over, or nullptr for a reply
    // that was no survey.
    std::vector<const SurveyInfo*> calls;

private:
    void Record(const SurveyInfo* survey) {
        const std::lock_guard<std::mutex> hold(lock_);
        calls.push_back(survey);
        told_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable told_;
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
    EXPECT_EQ(listener.calls, std::vector<const SurveyInfo*>{nullptr}) << "the listener was not told of no survey";
    EXPECT_FALSE(context.SurveyArrived());

    context.ParseSurvey(R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})");
    ASSERT_EQ(listener.calls, (std::vector<const SurveyInfo*>{nullptr, &context.Survey()}));
    EXPECT_TRUE(context.SurveyArrived());
    EXPECT_EQ(context.Survey().surveyId, 7);

    context.ParseSurvey(R"({"active":true,"surveyId":8,"survey":[]})");
    context.ParseSurvey("not json");
    EXPECT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(context.Survey().surveyId, 7);
}

// The longest survey reply the context reads; a longer one is no survey.
constexpr size_t kSurveyReplyLimit = net::kReplyLimitBytes;

// A valid one-question survey of exactly `bytes` bytes, made long by its title.
std::string SurveyReplyOfSize(size_t bytes, int surveyId) {
    const std::string head = R"({"active":true,"surveyId":)" + std::to_string(surveyId) + R"(,"survey":[{"title":")";
    const std::string tail = R"(","options":["x"]}]})";
    return head + std::string(bytes - head.size() - tail.size(), 'T') + tail;
}

// The survey request through the data-send client to a loopback server: a
// reply is read up to its limit. Each request's outcome reaches the listener
// in request order, so a dropped reply shows as "no survey" before the next.
TEST(UninstallContextSurveyRequest, ReadsRepliesUpToTheReplyLimitAndDropsLongerOnes) {
    testing_support::HttpTestServer server;
    ScratchDir root(L"Context");
    const std::wstring config = std::wstring(kGame) + L"[survey]\r\nsurveytoken=t\r\nsurveyurl=" +
                                base::FromUtf8(server.Url("/survey/")) + L"\r\n";
    const std::wstring install = MakeInstallation(root, &config);
    ASSERT_FALSE(install.empty());
    CUninstallContext context(install);
    RecordingListener listener;
    context.SetSurveyListener(&listener);

    server.SetReply(testing_support::HttpReply::Answer(200, SurveyReplyOfSize(kSurveyReplyLimit + 1, 1)));
    context.RequestSurvey();
    ASSERT_TRUE(listener.WaitForOutcomes(1, 60000));
    EXPECT_EQ(listener.calls[0], nullptr) << "a reply one byte over the limit was read as a survey";
    EXPECT_FALSE(context.SurveyArrived());
    EXPECT_EQ(server.RequestCount(), 1u) << "a reply beyond the limit was fetched again";

    server.SetReply(testing_support::HttpReply::Answer(200, SurveyReplyOfSize(kSurveyReplyLimit, 2)));
    context.RequestSurvey();
    ASSERT_TRUE(listener.WaitForOutcomes(2, 60000));
    ASSERT_TRUE(context.SurveyArrived()) << "a reply of exactly the limit was dropped";
    EXPECT_EQ(context.Survey().surveyId, 2);
    ASSERT_EQ(context.Survey().questions.size(), 1u);
    EXPECT_EQ(context.Survey().questions[0].options, std::vector<std::wstring>{L"x"});
}

TEST_F(ReadableInstallation, SurveyWithoutListenerIsStillKept) {
    ASSERT_FALSE(install.empty());
    CUninstallContext context(install);
    context.ParseSurvey(R"({"active":true,"surveyId":5,"survey":[]})");
    EXPECT_TRUE(context.SurveyArrived());
    EXPECT_EQ(context.Survey().surveyId, 5);
}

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
