// What the wizard's window shows, published as properties of the window so
// that programs outside it (an accessibility client, a test) can wait for a
// page without reading pixels or guessing times:
//   "uninst.page"   the page shown, 1 to 4, or 5 for the page of programs in
//                   the way
//   "uninst.survey" absent until the survey request has an outcome; then
//                   kNoQuestionnaire or kQuestionnaire
// Cheap and always on; the properties are removed before the window goes.
#pragma once

#include <windows.h>

#include "base/window_property.h"

namespace wizard {

inline constexpr wchar_t kPageProperty[] = L"uninst.page";
inline constexpr wchar_t kSurveyProperty[] = L"uninst.survey";

enum class SurveyOutcome : int {
    kNoQuestionnaire = 1,  // no usable survey came, or one without questions
    kQuestionnaire = 2,    // a survey with questions: continue leads to page 2
};

// The published state of one window. Resetting it (or dropping it) removes
// the properties; do so in the window's WM_NCDESTROY at the latest.
class PublishedState {
public:
    PublishedState() = default;
    explicit PublishedState(HWND window);

    void PublishPage(int page) const;
    // Callable from any thread of the window's process.
    void PublishSurveyOutcome(SurveyOutcome outcome) const;
    void reset();

private:
    base::ScopedWindowProperty page_;
    base::ScopedWindowProperty survey_;
};

}  // namespace wizard
