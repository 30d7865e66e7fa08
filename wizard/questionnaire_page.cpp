#include "wizard/questionnaire_page.h"

#include "uikit/button.h"
#include "uninstall/survey_reply.h"

namespace wizard {

namespace {
std::wstring ChoiceName(int row, int choice) { return std::to_wstring(row) + L"-" + std::to_wstring(choice); }
}  // namespace

void BuildQuestionnairePage(uikit::CPaintManagerUI& manager, const SurveyInfo& survey) {
    for (int row = 1; row <= uninstall::kSurveyRows; ++row) {
        uikit::CControlUI* title = manager.FindControl(L"surveyType" + std::to_wstring(row));
        uikit::CControlUI* line = manager.FindControl(L"Questionnaire" + std::to_wstring(row));
        if (static_cast<size_t>(row) > survey.questions.size()) {
            if (line != nullptr) line->SetVisible(false);
            continue;
        }
        const SurveyQuestion& question = survey.questions[row - 1];
        if (title != nullptr) title->SetText(question.title);
        for (int choice = 1; choice <= uninstall::kSurveyChoices; ++choice) {
            uikit::CControlUI* option = manager.FindControl(ChoiceName(row, choice));
            if (option == nullptr) continue;
            if (static_cast<size_t>(choice) <= question.options.size()) {
                option->SetText(question.options[choice - 1]);
            } else {
                option->SetVisible(false);
            }
        }
    }
}

QuestionnaireAnswers CollectAnswers(uikit::CPaintManagerUI& manager, const SurveyInfo& survey) {
    bool selected[uninstall::kSurveyRows][uninstall::kSurveyChoices] = {};
    for (int row = 1; row <= uninstall::kSurveyRows; ++row) {
        for (int choice = 1; choice <= uninstall::kSurveyChoices; ++choice) {
            auto* option = dynamic_cast<uikit::COptionUI*>(manager.FindControl(ChoiceName(row, choice)));
            selected[row - 1][choice - 1] = option != nullptr && option->IsSelected();
        }
    }
    QuestionnaireAnswers answers;
    answers.surveyMask = uninstall::SurveyMask(static_cast<int>(survey.questions.size()), selected);
    if (uikit::CControlUI* reason = manager.FindControl(L"OtherReason")) answers.otherReason = reason->GetText();
    return answers;
}

}  // namespace wizard
