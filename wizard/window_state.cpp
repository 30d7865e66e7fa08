#include "wizard/window_state.h"

namespace wizard {

namespace {
// A property holds a handle-sized value; small numbers are stored as such.
HANDLE AsPropertyValue(int value) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)); }
}  // namespace

void PublishPage(HWND window, int page) { ::SetPropW(window, kPageProperty, AsPropertyValue(page)); }

void PublishSurveyOutcome(HWND window, SurveyOutcome outcome) {
    ::SetPropW(window, kSurveyProperty, AsPropertyValue(static_cast<int>(outcome)));
}

void RemovePublishedState(HWND window) {
    ::RemovePropW(window, kPageProperty);
    ::RemovePropW(window, kSurveyProperty);
}

}  // namespace wizard
