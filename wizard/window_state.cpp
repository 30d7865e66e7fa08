#include "wizard/window_state.h"

namespace wizard {

namespace {
// A property holds a handle-sized value; small numbers are stored as such.
HANDLE AsPropertyValue(int value) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)); }
}  // namespace

PublishedState::PublishedState(HWND window) : page_(window, kPageProperty), survey_(window, kSurveyProperty) {}

void PublishedState::PublishPage(int page) const { page_.Set(AsPropertyValue(page)); }

void PublishedState::PublishSurveyOutcome(SurveyOutcome outcome) const {
    survey_.Set(AsPropertyValue(static_cast<int>(outcome)));
}

void PublishedState::reset() {
    page_.reset();
    survey_.reset();
}

}  // namespace wizard
