// What the wizard's window shows, published as properties of the window so
// that programs outside it (an accessibility client, a test) can wait for a
// page without reading pixels or guessing times:
//   "uninst.page"   the page shown, 1 to 4
//   "uninst.survey" absent until the survey request has an outcome; then
//                   kNoQuestionnaire or kQuestionnaire
// Cheap and always on; the properties go with the window.
#pragma once

#include <windows.h>

namespace wizard {

inline constexpr wchar_t kPageProperty[] = L"uninst.page";
inline constexpr wchar_t kSurveyProperty[] = L"uninst.survey";

enum class SurveyOutcome : int {
    kNoQuestionnaire = 1,  // no usable survey came, or one without questions
    kQuestionnaire = 2,    // a survey with questions: continue leads to page 2
};

void PublishPage(HWND window, int page);
// Callable from any thread of the window's process.
void PublishSurveyOutcome(HWND window, SurveyOutcome outcome);
// Before the window is destroyed.
void RemovePublishedState(HWND window);

}  // namespace wizard
