#include "uninstall/survey_handover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uninstall/recording_survey_listener.h"

namespace {

using uninstall::SurveyHandover;
using uninstall_test::RecordingListener;

// The hand-over holds no window: the survey goes to whoever listens, once,
// and only a usable reply counts.
TEST(SurveyHandover, SurveyIsHandedToItsListenerOnce) {
    SurveyHandover handover;
    RecordingListener listener;
    handover.SetListener(&listener);

    handover.Deliver(R"({"active":false,"surveyId":3,"survey":[]})");
    EXPECT_EQ(listener.calls, std::vector<const SurveyInfo*>{nullptr}) << "the listener was not told of no survey";
    EXPECT_FALSE(handover.Arrived());

    handover.Deliver(R"({"active":true,"surveyId":7,"survey":[{"title":"A","options":["x","y"]}]})");
    ASSERT_EQ(listener.calls, (std::vector<const SurveyInfo*>{nullptr, &handover.Record()}));
    EXPECT_TRUE(handover.Arrived());
    EXPECT_EQ(handover.Record().surveyId, 7);

    handover.Deliver(R"({"active":true,"surveyId":8,"survey":[]})");
    handover.Deliver("not json");
    EXPECT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(handover.Record().surveyId, 7);
}

TEST(SurveyHandover, SurveyWithoutListenerIsStillKept) {
    SurveyHandover handover;
    handover.Deliver(R"({"active":true,"surveyId":5,"survey":[]})");
    EXPECT_TRUE(handover.Arrived());
    EXPECT_EQ(handover.Record().surveyId, 5);
}

// The finish event carries the survey id only of a survey that has arrived.
TEST(SurveyHandover, TheReportedSurveyIdIsZeroUntilASurveyArrives) {
    SurveyHandover handover;
    EXPECT_EQ(handover.SurveyId(), 0);
    handover.Deliver(R"({"active":false,"surveyId":9,"survey":[]})");
    EXPECT_EQ(handover.SurveyId(), 0) << "an inactive survey's id was reported";
    handover.Deliver(R"({"active":true,"surveyId":-4,"survey":[]})");
    EXPECT_EQ(handover.SurveyId(), -4);
    handover.Deliver(R"({"active":true,"surveyId":6,"survey":[]})");
    EXPECT_EQ(handover.SurveyId(), -4) << "a second survey replaced the first";
}

}  // namespace
