// Page 2, the questionnaire: filled from the survey, read back into the
// answer mask and the free-text reason.
#pragma once

#include <string>

#include "uikit/paint_manager.h"
#include "uninstall/survey_info.h"

namespace wizard {

// Titles in "surveyType<r>", choices in "<r>-<c>"; rows and choices the
// survey does not fill are hidden.
void BuildQuestionnairePage(uikit::CPaintManagerUI& manager, const SurveyInfo& survey);

struct QuestionnaireAnswers {
    int surveyMask = 0;
    std::wstring otherReason;
};
QuestionnaireAnswers CollectAnswers(uikit::CPaintManagerUI& manager, const SurveyInfo& survey);

}  // namespace wizard
