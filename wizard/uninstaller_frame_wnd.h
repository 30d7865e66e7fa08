// CUninstallerFrameWnd: the uninstaller's only window and the owner of the
// wizard — farewell page, questionnaire, progress, finished. It hosts the
// skin's frame layout, turns its named controls and the close messages into
// inputs of the wizard's flow (wizard_flow.h) and carries out the commands
// the flow returns: pages, events, the worker, the close sequence.
//
// The object, the context and the event reporting it owns live until the
// process ends: the worker, the event threads and the data-send client use
// them up to the last moment, so nothing ever destroys them, not even the
// window's own destruction.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "base/unique_handle.h"
#include "uikit/dialog_builder.h"
#include "uikit/layout_window.h"
#include "uikit/notify.h"
#include "uninstall/engine_interfaces.h"
#include "uninstall/event_reporting.h"
#include "uninstall/progress_handover.h"
#include "uninstall/uninstall_context.h"
#include "machine/in_the_way_rules.h"
#include "wizard/programs_in_the_way_tasks.h"
#include "wizard/window_messages.h"
#include "wizard/window_state.h"
#include "wizard/wizard_flow.h"

// Answers the custom element "ComputerExamine" of the layouts; every other
// unknown element yields no control.
class CDialogBuilderCallbackEx : public uikit::IDialogBuilderCallback {
public:
    std::unique_ptr<uikit::CControlUI> CreateControl(std::wstring_view className) override;
};

class CUninstallerFrameWnd : public uikit::CLayoutWindow,
                             public uikit::INotifyUI,
                             private uninstall::IUninstallPage,
                             private uninstall::IUninstallReporter,
                             private uninstall::ISurveyListener {
public:
    // Builds the context. When the folder is refused or the configuration
    // unreadable (see ConfigRead()), the entry point tells the user.
    explicit CUninstallerFrameWnd(const std::wstring& installDir);

    // Says that no window could be created and asks the message loop to end.
    static void ReportWindowFailure();
    // The installation directory may not be uninstalled (a drive root, a
    // system or profile folder): the window must not be created.
    bool StartRefused() const { return context_->FolderVerdict() != uninstall::InstallFolderVerdict::Allowed; }
    // The wizard closed on the finished page: once the message loop has
    // ended, the executable's deletion is handed to the interpreter.
    bool EndsWithSelfDelete() const { return flow_.EndsWithSelfDelete(); }

    // Whether the context read the installation's configuration.
    bool ConfigRead() const { return context_->ConfigRead(); }
    int Step() const { return flow_.Step(); }

protected:
    const wchar_t* GetWindowClassName() const override { return L"UIMainFrame"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT GetSkinResourceId() const override { return 101; }
    int GetSkinResourceKind() const override { return 4; }
    bool PrepareLayout() override;
    void OnLayoutReady() override;

    void Notify(uikit::TNotifyUI& msg) override;

private:
    void InitWindow();
    // The messages by family (wizard::RouteMessage says which).
    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam);
    void OnWayOutMessage(wizard::MessageRoute route);
    LRESULT OnFrameMessage(wizard::MessageRoute route, UINT message, WPARAM wParam, LPARAM lParam);
    void OnWakeUp(wizard::MessageRoute route, WPARAM wParam);
    void OnGetMinMaxInfo(MINMAXINFO& info);
    LRESULT OnSysCommandOther(WPARAM wParam, LPARAM lParam);
    void OnSurveyReady(WPARAM survey);

    void OnClick(uikit::CControlUI* sender);
    // The flow's input for a click on `sender`; none for a control of no meaning.
    std::optional<wizard::FlowEvent> EventForControl(const uikit::CControlUI* sender) const;
    void OnFlowClick(wizard::FlowEvent event);
    // Hands an input to the flow and carries out its commands in order; a
    // command that fails ends its list, and the flow is told which one.
    void Dispatch(const wizard::FlowEvent& event);
    // The first command that failed, the rest not carried out; none when all ran.
    std::optional<wizard::CommandKind> ExecuteUntilFailure(const std::vector<wizard::Command>& commands);
    // False when the command failed.
    bool Execute(const wizard::Command& command);
    // The commands by family; those that cannot fail return nothing.
    bool ExecutePageCommand(const wizard::Command& command);
    bool ExecuteUninstallCommand(const wizard::Command& command);
    void ExecuteWindowCommand(const wizard::Command& command);  // closing, minimising, opening links
    bool ExecuteProgramsCommand(const wizard::Command& command);

    // The commands.
    void SwitchStep(int step);
    bool BuildQuestionnaire();
    bool StartUninstall();
    void ReportCode(const char* code);
    void CloseWizard();
    void ShowFilesLeft(int filesLeft);
    void OpenLink(int link);
    void OpenWebAddress(const std::wstring& address);
    bool FindPrograms();
    void ShowPrograms(wizard::EndChoices endChoices);
    bool ClosePrograms();
    bool EndProgram(std::size_t program);
    // The news of a task for the programs in the way, on its wake-up.
    void OnProgramsTask();

    // IUninstallPage, on the UI thread.
    void SetProgress(int percent, const std::wstring& percentText) override;
    void ShowFinishedPage() override;
    void ShowNothingRemoved() override;
    // IUninstallReporter, on the worker thread.
    void ReportFileNotDeleted(const std::wstring& errorText) override;
    void ReportUninstallFinished() override;
    // ISurveyListener, on the data-send client's dispatcher thread.
    void OnSurveyArrived(const SurveyInfo& survey) override;
    void OnNoSurvey() override;

    CDialogBuilderCallbackEx builderCallback_;
    std::unique_ptr<CUninstallContext> context_;
    std::unique_ptr<uninstall::EventReporting> events_;  // reads the context
    std::unique_ptr<uninstall::ProgressHandover> handover_;
    base::unique_hfont_resource font_;  // the embedded font, released by the close sequence
    wizard::WizardFlow flow_;
    wizard::PublishedState published_;  // removed in WM_NCDESTROY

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
    uikit::CControlUI* openFolder_ = nullptr;
    uikit::CControlUI* closePrograms_ = nullptr;
    uikit::CControlUI* goOnWithPrograms_ = nullptr;
    uikit::CControlUI* backFromPrograms_ = nullptr;

    // The programs in the way as the last search, close or ending left them
    // (UI thread): those the page lists and, once the uninstall has begun,
    // those known to hold its files.
    std::unique_ptr<wizard::ProgramsInTheWayTasks> programsTasks_;
    std::vector<machine::ProgramInTheWay> programsInTheWay_;

    SurveyInfo survey_;  // the window's copy, taken on the UI thread
    int surveyMask_ = 0;
    std::wstring otherReasonText_;
    // Files and folders the walk reported it could not remove: counted on
    // the worker thread, read on the UI thread once the worker has handed
    // over the finished page.
    std::atomic<int> filesLeft_{0};
};
