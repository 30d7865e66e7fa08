// A one-file game whose wizard asks a survey server of the test's own, beside
// the statistics server: the set-up the questionnaire and keyboard tests share.
#pragma once

#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/wizard/wizard_session.h"

namespace wizard_e2e {

class SurveyGameTest : public ::testing::Test {
protected:
    StatsServer stats;
    testing_support::HttpTestServer surveyServer;
    Workspace workspace{stats.Port()};
    GameConfig config;

    void SetUp() override {
        ASSERT_TRUE(workspace.Ready()) << base::ToUtf8(workspace.Error());
        config.surveyUrl = base::FromUtf8(surveyServer.Url("/survey/"));
        testing_support::MakeFile(workspace.Game(L"Game.exe"));
    }
};

}  // namespace wizard_e2e
