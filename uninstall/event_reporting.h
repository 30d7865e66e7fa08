// The uninstall's reports to the statistics servers: the start, cancel and
// finish, and each file the walk could not remove. The window holds the one
// EventReporting of the run, beside the context it reads from, until the
// process ends; the worker reaches it through the window's reporter.
#pragma once

#include <windows.h>

#include <string>

#include "uninstall/event_sender.h"
#include "uninstall/survey_handover.h"
#include "uninstall/uninstall_context.h"

namespace uninstall {

// Safe to use from any thread. What a submission reads (the server list, the
// game's id and version) is copied from the context at construction and
// never changed.
class EventReporting {
public:
    explicit EventReporting(const CUninstallContext& context);
    EventReporting(const EventReporting&) = delete;
    EventReporting& operator=(const EventReporting&) = delete;

    // Reports an event on a submission thread and returns at once: the
    // start, cancel and finish each on a thread of their own, file reports in
    // turn on a few shared threads. Never sends on the window's thread.
    // Narrow texts are GBK; any may be nullptr.
    void SendEvent(const char* code, const char* surveyText, int surveyId, const char* errorText);
    // "12060000" with the questionnaire's answer: the selection mask as 20
    // characters, the survey id of the context's survey (0 when none has
    // arrived) and the free-text answer (sent as GBK when not empty).
    void SendFinishEvent(int surveyMask, const std::wstring& otherReason);
    // Waits for the events sent so far, until 10 s after the close began
    // (its GetTickCount); events not started by then are dropped, those still
    // sending are abandoned.
    void WaitEventThreads(DWORD closeStartTick = ::GetTickCount());

    // The thread of the wizard's window, which must stay responsive: no
    // submission ever runs on it. Set once the window exists, before the
    // uninstall starts; 0 until then.
    void SetWindowThread(DWORD threadId) { windowThread_ = threadId; }

private:
    const std::wstring serverListPath_;
    const std::string gameId_;       // UTF-8
    const std::string gameVersion_;  // UTF-8
    const SurveyHandover& survey_;
    DWORD windowThread_ = 0;
    // Last, so that it is gone (its submissions done) before what they read.
    EventSender sender_;
};

}  // namespace uninstall
