// The seams between the uninstall engine and the rest of the program.
// The engine never touches a window: it reports through these interfaces.
//
//   worker thread                          UI thread
//   RemoveTree -> IUninstallProgress  ==>  (ProgressHandover)  ==>  IUninstallPage
//   RemoveTree / RunUninstall -> IUninstallReporter (events, worker thread)
//   survey reply (dispatcher thread) -> SurveyHandover -> ISurveyListener
#pragma once

#include <string>

#include "uninstall/survey_info.h"

namespace uninstall {

// How an uninstall ended.
enum class UninstallOutcome {
    Finished,        // the walk ran: the wizard goes to step 4
    NothingRemoved,  // the installation folder could not be opened, or is no
                     // longer the folder of start-up: nothing at all was
                     // removed, no completion was reported; the program ends
};

// Receives the walk's progress on the worker thread. One call per file
// reached, then one OnUninstallDone as the very last call.
class IUninstallProgress {
public:
    virtual ~IUninstallProgress() = default;
    virtual void OnFileReached(int percent) = 0;  // 0..100
    virtual void OnUninstallDone(UninstallOutcome outcome) = 0;
};

// The progress page as the window implements it; called on the UI thread
// only, in the order the worker produced the updates.
class IUninstallPage {
public:
    virtual ~IUninstallPage() = default;
    // Bar value `percent`, label text `percentText` ("37%").
    virtual void SetProgress(int percent, const std::wstring& percentText) = 0;
    virtual void ShowFinishedPage() = 0;  // SwitchStep(4)
    // The uninstall ended with nothing removed: the user is told so, and the
    // program ends without deleting itself.
    virtual void ShowNothingRemoved() = 0;
};

// The statistics side of the uninstall; called on the worker thread and
// expected to return at once (each event is sent on a thread of its own).
class IUninstallReporter {
public:
    virtual ~IUninstallReporter() = default;
    // Event "12990201". `errorText` is UTF-16: the lower-cased file name, ","
    // and the system's message. The receiver escapes it for JSON and then
    // converts it with code page 936 (base::ToGbk), cut to 2599 bytes.
    virtual void ReportFileNotDeleted(const std::wstring& errorText) = 0;
    // After the walk, just before the switch to step 4 is handed over: the
    // completion event "12060000" (NormalizeOtherReason, then SendFinishEvent).
    virtual void ReportUninstallFinished() = 0;
};

// Told on the data-send client's dispatcher thread when the survey has
// arrived (once; `survey` is complete and never written again), or when a
// reply was no survey (the run then has none unless a later reply is one).
// Expected to hand the news to its own thread and return at once, without
// throwing.
class ISurveyListener {
public:
    virtual ~ISurveyListener() = default;
    virtual void OnSurveyArrived(const SurveyInfo& survey) = 0;
    virtual void OnNoSurvey() = 0;
};

}  // namespace uninstall
