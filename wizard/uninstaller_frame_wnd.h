// CUninstallerFrameWnd: the uninstaller's only window and the owner of the
// wizard — farewell page, questionnaire, progress, finished. It binds the
// skin's named controls, turns clicks into the flow, starts the uninstall
// worker, reports the start and cancel events and runs the close sequence.
//
// The object and the context it owns live until the process ends: the worker,
// the event threads and the data-send client use them up to the last moment,
// so nothing ever destroys them, not even the window's own destruction.
#pragma once

#include <memory>
#include <string>

#include "uikit/dialog_builder.h"
#include "uikit/notify.h"
#include "uikit/paint_manager.h"
#include "uikit/window_wnd.h"
#include "uninstall/engine_interfaces.h"
#include "uninstall/progress_handover.h"
#include "uninstall/uninstall_context.h"
#include "wizard/close_request.h"

namespace uikit {
class CProgressUI;
}

// Answers the custom element "ComputerExamine" of the layouts; every other
// unknown element yields no control.
class CDialogBuilderCallbackEx : public uikit::IDialogBuilderCallback {
public:
    std::unique_ptr<uikit::CControlUI> CreateControl(std::wstring_view className) override;
};

class CUninstallerFrameWnd : public uikit::CWindowWnd,
                             public uikit::INotifyUI,
                             private uninstall::IUninstallPage,
                             private uninstall::IUninstallReporter {
public:
    explicit CUninstallerFrameWnd(const std::wstring& installDir);

    // Shows page `step` (1..4), hides the other three, records the step. The
    // close button is disabled while page 3 shows.
    void SwitchStep(int step);
    // Hides the window, releases the font, waits for the event threads,
    // hands the executable's deletion to the interpreter at step 4, quits.
    // Runs once; it always ends the message loop.
    void CloseWizard();

    // Says that no window could be created and asks the message loop to end.
    static void ReportWindowFailure();
    // The installation directory may not be uninstalled (a drive root, a
    // system or profile folder): the constructor has said so in a message
    // box, and the window must not be created.
    bool StartRefused() const { return context_->FolderVerdict() != uninstall::InstallFolderVerdict::Allowed; }

    CUninstallContext& Context() { return *context_; }
    int Step() const { return step_; }
    uikit::CPaintManagerUI& PaintManager() { return paintManager_; }

protected:
    const wchar_t* GetWindowClassName() const override { return L"UIMainFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT GetSkinResourceId() const override { return 101; }
    int GetSkinResourceKind() const override { return 4; }

    void Notify(uikit::TNotifyUI& msg) override;

private:
    LRESULT OnCreate();
    void InitWindow();
    LRESULT OnNcHitTest(LPARAM lParam);
    void OnSize(WPARAM wParam);
    void OnGetMinMaxInfo(MINMAXINFO& info);
    void OnSysCommandOther(WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT KitThenDefault(UINT message, WPARAM wParam, LPARAM lParam);

    void OnClick(uikit::CControlUI* sender);
    void OnClickFailed(uikit::CControlUI* sender);
    void OnCloseRequest(wizard::CloseSource source);
    void CancelAndClose();
    void OnContinue();
    bool ShowQuestionnaire();
    void OnSubmitQuestionnaire();
    enum class StartReport { BeforeWorker, AfterWorker };
    void BeginUninstall(StartReport order);
    bool StartUninstall();
    void EndBecauseUninstallCannotStart();
    void OnSurveyReady(WPARAM survey);
    void ReportCode(const char* code);
    void OpenWebAddress(const std::wstring& address);

    // IUninstallPage, on the UI thread.
    void SetProgress(int percent, const std::wstring& percentText) override;
    void ShowFinishedPage() override;
    // IUninstallReporter, on the worker thread.
    void ReportFileNotDeleted(const std::wstring& errorText) override;
    void ReportUninstallFinished() override;

    uikit::CPaintManagerUI paintManager_;
    CDialogBuilderCallbackEx builderCallback_;
    std::unique_ptr<CUninstallContext> context_;
    std::unique_ptr<uninstall::ProgressHandover> handover_;
    int totalFiles_ = 0;
    int step_ = 0;
    bool workerStarted_ = false;
    bool closing_ = false;  // the close sequence has begun; nothing closes twice

    uikit::CControlUI* progressBar_ = nullptr;
    uikit::CControlUI* percentText_ = nullptr;
    uikit::CControlUI* closeButton_ = nullptr;
    uikit::CControlUI* minimiseButton_ = nullptr;
    uikit::CControlUI* logo_ = nullptr;
    uikit::CControlUI* cancel1_ = nullptr;
    uikit::CControlUI* continue_ = nullptr;
    uikit::CControlUI* cancel2_ = nullptr;
    uikit::CControlUI* submit_ = nullptr;
    uikit::CControlUI* finish_ = nullptr;
    uikit::CControlUI* gameLinks_[4] = {};
    uikit::CControlUI* pages_[4] = {};

    SurveyInfo survey_;  // the window's copy, taken on the UI thread
    int surveyMask_ = 0;
    std::wstring otherReasonText_;
};
