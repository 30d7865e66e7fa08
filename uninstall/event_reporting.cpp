#include "uninstall/event_reporting.h"

#include "base/text.h"
#include "stats/uninstall_event.h"

namespace uninstall {

namespace {
// The close sequence waits this long in all for the events still being sent.
constexpr DWORD kCloseWaitMs = 10000;
}  // namespace

EventReporting::EventReporting(const CUninstallContext& context)
    : serverListPath_(context.ServerListPath()),
      gameId_(context.Config().gameId),
      gameVersion_(context.Config().gameVersion),
      survey_(context.Survey()) {}

void EventReporting::SendEvent(const char* code, const char* surveyText, int surveyId, const char* errorText) {
    const stats::EventRecord record = stats::MakeEventRecord(code, surveyText, surveyId, errorText);
    // The start, cancel and finish never queue behind file reports.
    const EventLane lane = stats::IsUninstallEvent(record.code) ? EventLane::OwnThread : EventLane::Shared;
    const bool onWindowThread = windowThread_ != 0 && windowThread_ == ::GetCurrentThreadId();
    sender_.Submit([this, record] { stats::SubmitUninstallEvent(record, serverListPath_, gameId_, gameVersion_); },
                   lane, onWindowThread ? CallerFallback::Never : CallerFallback::Allowed);
}

void EventReporting::SendFinishEvent(int surveyMask, const std::wstring& otherReason) {
    const std::string answer = stats::SurveyAnswerText(surveyMask);
    // GBK, the statistics service's narrow encoding, whatever the system's
    // ANSI code page: Chinese answers arrive intact everywhere.
    const std::string reason = base::ToGbk(otherReason);
    SendEvent(stats::kEventFinished, answer.c_str(), survey_.SurveyId(), reason.empty() ? nullptr : reason.c_str());
}

void EventReporting::WaitEventThreads(DWORD closeStartTick) {
    const DWORD spent = ::GetTickCount() - closeStartTick;
    sender_.WaitAll(spent < kCloseWaitMs ? kCloseWaitMs - spent : 0);
}

}  // namespace uninstall
