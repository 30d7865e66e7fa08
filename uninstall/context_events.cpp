// The context's event reporting. Kept apart from the rest of the context so
// that the engine builds without the statistics service.
#include "base/text.h"
#include "stats/uninstall_event.h"
#include "uninstall/uninstall_context.h"

namespace {
// The close sequence waits this long in all for the events still being sent.
constexpr DWORD kCloseWaitMs = 10000;
}  // namespace

void CUninstallContext::SendEvent(const char* code, const char* surveyText, int surveyId, const char* errorText) {
    const stats::EventRecord record = stats::MakeEventRecord(code, surveyText, surveyId, errorText, this);
    // The start, cancel and finish never queue behind file reports.
    const uninstall::EventLane lane =
        stats::IsUninstallEvent(record.code) ? uninstall::EventLane::OwnThread : uninstall::EventLane::Shared;
    const bool onWindowThread = windowThread_ != 0 && windowThread_ == ::GetCurrentThreadId();
    events_.Submit(
        [this, record] {
            stats::SubmitUninstallEvent(record, serverListPath_, config_->gameId, config_->gameVersion);
        },
        lane, onWindowThread ? uninstall::CallerFallback::Never : uninstall::CallerFallback::Allowed);
}

void CUninstallContext::SendFinishEvent(int surveyMask, const std::wstring& otherReason) {
    const std::string answer = stats::SurveyAnswerText(surveyMask);
    // GBK, the statistics service's narrow encoding, whatever the system's
    // ANSI code page: Chinese answers arrive intact everywhere.
    const std::string reason = base::ToGbk(otherReason);
    SendEvent(stats::kEventFinished, answer.c_str(), survey_.surveyId, reason.empty() ? nullptr : reason.c_str());
}

void CUninstallContext::WaitEventThreads(DWORD closeStartTick) {
    const DWORD spent = ::GetTickCount() - closeStartTick;
    events_.WaitAll(spent < kCloseWaitMs ? kCloseWaitMs - spent : 0);
}
