// The questionnaire as the survey server sent it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SurveyQuestion {
    std::wstring title;
    std::vector<std::wstring> options;
};

struct SurveyInfo {
    bool active = false;
    int32_t surveyId = 0;
    std::vector<SurveyQuestion> questions;
};
