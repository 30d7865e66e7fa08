#include "wizard/uninstaller_frame_wnd.h"

#include <shellapi.h>

#include "base/text.h"
#include "skin/resource_ids.h"
#include "stats/uninstall_event.h"
#include "uikit/container.h"
#include "uikit/first_paint_prefetch.h"
#include "uikit/module_resources.h"
#include "uikit/progress.h"
#include "uikit/resources.h"
#include "uninstall/survey_reply.h"
#include "uninstall/survey_request.h"
#include "uninstall/uninstall_worker.h"
#include "wizard/desktop_shell.h"
#include "wizard/programs_page.h"
#include "wizard/questionnaire_page.h"
#include "wizard/web_address.h"
#include "wizard/window_messages.h"
#include "wizard/window_state.h"
#include "wizard/wizard_pages.h"

namespace {

static_assert(wizard::kProgramsPage == wizard::kProgramsPageNumber, "the flow's step is the frame's page");

constexpr wchar_t kMessageCaption[] = L"卸载程序";
constexpr wchar_t kUninstallNotStartedText[] = L"无法开始卸载，游戏没有被卸载。请重新运行卸载程序。";
constexpr wchar_t kNothingRemovedText[] =
    L"无法打开游戏的安装文件夹，或者它已不是开始卸载时的那个文件夹。没有删除任何内容，游戏仍然保留在电脑上。";
constexpr wchar_t kWindowFailureText[] = L"无法打开卸载程序的窗口，游戏没有被卸载。请重新运行卸载程序。";

// A container that builds "ComputerExamine.xml" as its only child.
class ComputerExamineUI : public uikit::CContainerUI {
public:
    ComputerExamineUI() {
        uikit::CDialogBuilder builder;
        if (std::unique_ptr<uikit::CControlUI> root = builder.Create(L"ComputerExamine.xml")) {
            Add(std::move(root));
        } else {
            RemoveAll();
        }
    }
};

wizard::FlowEvent ProgramsEvent(wizard::FlowInput input, std::size_t programs) {
    wizard::FlowEvent event{input};
    event.programs = programs;
    return event;
}

}  // namespace

std::unique_ptr<uikit::CControlUI> CDialogBuilderCallbackEx::CreateControl(std::wstring_view className) {
    if (className == L"ComputerExamine") return std::make_unique<ComputerExamineUI>();
    return nullptr;
}

CUninstallerFrameWnd::CUninstallerFrameWnd(const std::wstring& installDir)
    : uikit::CLayoutWindow(L"UninstallFrame.xml", &builderCallback_) {
    context_ = std::make_unique<CUninstallContext>(installDir);
    events_ = std::make_unique<uninstall::EventReporting>(*context_);
    if (StartRefused()) return;  // no window follows; the entry point explains
    // The font travels inside the executable so that the skin's texts render
    // on systems that lack the layouts' face.
    font_ = uikit::RegisterFallbackFont(::GetModuleHandleW(nullptr), skin::kFontResourceType, skin::kFontResourceId);
    // Page 1's images are decoded while the system creates the window.
    if (uikit::UseResourceArchive(uikit::ResourceModule(), skin::kSkinResourceType, skin::kSkinResourceId)) {
        uikit::PrefetchLayoutImages(L"UninstallFrame.xml");
    }
}

void CUninstallerFrameWnd::ReportWindowFailure() {
    // A window destroyed while being created has already asked the loop to
    // quit; that request would end the message box's own loop at once.
    MSG quit;
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    ::MessageBoxW(nullptr, kWindowFailureText, kMessageCaption, MB_OK | MB_ICONERROR);
    ::PostQuitMessage(0);
}

bool CUninstallerFrameWnd::PrepareLayout() {
    if (!uikit::UseResourceArchive(uikit::ResourceModule(), skin::kSkinResourceType, GetSkinResourceId())) {
        return false;  // no skin: the window stays without controls
    }
    const LONG_PTR style = ::GetWindowLongPtrW(GetHWND(), GWL_STYLE);
    ::SetWindowLongPtrW(GetHWND(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS |
                                                  WS_CLIPCHILDREN);
    return true;
}

void CUninstallerFrameWnd::OnLayoutReady() {
    PaintManager().AddNotifier(this);
    InitWindow();
}

void CUninstallerFrameWnd::InitWindow() {
    events_->SetWindowThread(::GetCurrentThreadId());
    // Made before the survey request, whose thread publishes its outcome.
    published_ = wizard::PublishedState(GetHWND());
    context_->Survey().SetListener(this);
    handover_ = std::make_unique<uninstall::ProgressHandover>(GetHWND());
    programsTasks_ = std::make_unique<wizard::ProgramsInTheWayTasks>(GetHWND());
    uninstall::RequestSurvey(context_->Config());

    auto find = [this](const wchar_t* name) { return PaintManager().FindControl(name); };
    progressBar_ = find(L"UninstallProgressBar");
    percentText_ = find(L"UninstallPercentText");
    closeButton_ = find(L"UninstallBtnClose");
    minimiseButton_ = find(L"UninstallBtnMin");
    logo_ = find(L"UninstallLogo");
    cancel1_ = find(L"CloseUnistall01");
    continue_ = find(L"UninstallNextStep");
    cancel2_ = find(L"CloseUnistall02");
    submit_ = find(L"BeginUnistall");
    finish_ = find(L"UnistallFinished");
    for (int k = 0; k < 4; ++k) {
        wchar_t name[32];
        swprintf(name, 32, L"Game%02d", k + 1);
        gameLinks_[k] = find(name);
    }
    openFolder_ = find(wizard::kOpenInstallFolder);
    closePrograms_ = find(wizard::kCloseProgramsButton);
    goOnWithPrograms_ = find(wizard::kGoOnWithProgramsButton);
    backFromPrograms_ = find(wizard::kBackFromProgramsButton);
    if (logo_ != nullptr) logo_->SetToolTip(context_->Config().chsName + L"官网");
    wizard::HideEmptyGameLinks(PaintManager());
    // An Enter pressed by habit must not start the uninstall.
    wizard::FocusWizardPage(PaintManager(), 1);
    published_.PublishPage(1);  // the layout opens on page 1
}

LRESULT CUninstallerFrameWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) published_.reset();
    switch (const wizard::MessageRoute route = wizard::RouteMessage(message, wParam)) {
    case wizard::MessageRoute::Create:
        return OnCreate(message, wParam, lParam);
    case wizard::MessageRoute::CloseRequest:
    case wizard::MessageRoute::SystemClose:
    case wizard::MessageRoute::EscapeKey:
        OnWayOutMessage(route);
        return 0;
    case wizard::MessageRoute::SystemCommand:
    case wizard::MessageRoute::MinMaxInfo:
    case wizard::MessageRoute::NcActivate:
    case wizard::MessageRoute::NoFrame:
        return OnFrameMessage(route, message, wParam, lParam);
    case wizard::MessageRoute::SurveyReady:
    case wizard::MessageRoute::ProgressHandover:
    case wizard::MessageRoute::ProgramsTask:
        OnWakeUp(route, wParam);
        return 0;
    case wizard::MessageRoute::LayoutWindow:
        break;
    }
    // WM_DESTROY ends the message loop; WM_SIZE rounds the corners the
    // layout asks for; WM_NCHITTEST drags by the caption band.
    return uikit::CLayoutWindow::HandleMessage(message, wParam, lParam);
}

// The kit hands on only the window's own creation: the skin and the
// hand-over are built once. A window left with half its layout could never
// be closed through its pages: failing the creation lets the entry point say
// so and end.
LRESULT CUninstallerFrameWnd::OnCreate(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return uikit::CLayoutWindow::HandleMessage(message, wParam, lParam);
    } catch (...) {
        return -1;
    }
}

// The task manager, taskkill, a launcher closing its games (WM_CLOSE): the
// same as the close button of the page shown, never the window's
// destruction. Alt+F4 and the system menu, and the Esc key, likewise go
// through the flow.
void CUninstallerFrameWnd::OnWayOutMessage(wizard::MessageRoute route) {
    switch (route) {
    case wizard::MessageRoute::CloseRequest:
        Dispatch({wizard::FlowInput::CloseMessage});
        break;
    case wizard::MessageRoute::SystemClose:
        Dispatch({wizard::FlowInput::SystemClose});
        break;
    case wizard::MessageRoute::EscapeKey:
        Dispatch({wizard::FlowInput::Escape});
        break;
    default:
        break;
    }
}

// The window draws its whole frame itself: the system's frame, its sizes and
// its maximise state are answered here.
LRESULT CUninstallerFrameWnd::OnFrameMessage(wizard::MessageRoute route, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    switch (route) {
    case wizard::MessageRoute::SystemCommand:
        return OnSysCommandOther(wParam, lParam);
    case wizard::MessageRoute::MinMaxInfo:
        // Sent by the system with its record; the kit lets no posted one through.
        if (lParam != 0) OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case wizard::MessageRoute::NcActivate:
        if (::IsIconic(GetHWND())) return DefaultHandling(message, wParam, lParam);
        return wizard::NcActivateResult(wParam);
    default:
        return 0;  // NoFrame: the whole window is client area
    }
}

// The wake-ups posted by the other threads: the survey's arrival, the
// worker's progress and the news of a task for the programs in the way.
void CUninstallerFrameWnd::OnWakeUp(wizard::MessageRoute route, WPARAM wParam) {
    switch (route) {
    case wizard::MessageRoute::SurveyReady:
        OnSurveyReady(wParam);
        break;
    case wizard::MessageRoute::ProgressHandover:
        if (handover_) handover_->Drain(*this);
        break;
    case wizard::MessageRoute::ProgramsTask:
        OnProgramsTask();
        break;
    default:
        break;
    }
}

void CUninstallerFrameWnd::OnGetMinMaxInfo(MINMAXINFO& info) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    wizard::ApplyMinMaxInfo(info, monitor, PaintManager().GetMinInfo(), PaintManager().GetMaxInfo());
}

LRESULT CUninstallerFrameWnd::OnSysCommandOther(WPARAM wParam, LPARAM lParam) {
    const bool wasZoomed = ::IsZoomed(GetHWND()) != 0;
    const LRESULT result = uikit::CLayoutWindow::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
    const bool zoomed = ::IsZoomed(GetHWND()) != 0;
    if (zoomed == wasZoomed) return result;
    uikit::CControlUI* maximise = PaintManager().FindControl(L"maxbtn");
    uikit::CControlUI* restore = PaintManager().FindControl(L"restorebtn");
    if (maximise != nullptr) maximise->SetVisible(!zoomed);
    if (restore != nullptr) restore->SetVisible(zoomed);
    return result;
}

void CUninstallerFrameWnd::OnSurveyArrived(const SurveyInfo& survey) {
    ::PostMessageW(GetHWND(), wizard::kSurveyReadyMessage, reinterpret_cast<WPARAM>(&survey), 0);
}

void CUninstallerFrameWnd::OnNoSurvey() {
    published_.PublishSurveyOutcome(wizard::SurveyOutcome::kNoQuestionnaire);
}

// Any program of the same user can post this message with any parameter:
// the survey is taken from the context, and only once the context has it.
void CUninstallerFrameWnd::OnSurveyReady(WPARAM survey) {
    const uninstall::SurveyHandover& handover = context_->Survey();
    if (survey != reinterpret_cast<WPARAM>(&handover.Record()) || !handover.Arrived()) return;
    try {
        SurveyInfo copy = handover.Record();
        survey_ = std::move(copy);
    } catch (...) {
        // Too large to copy: no questionnaire, as when none had arrived.
    }
    wizard::FlowEvent arrived{wizard::FlowInput::SurveyArrived};
    arrived.surveyHasQuestions = !survey_.questions.empty();
    Dispatch(arrived);
    published_.PublishSurveyOutcome(arrived.surveyHasQuestions ? wizard::SurveyOutcome::kQuestionnaire
                                                               : wizard::SurveyOutcome::kNoQuestionnaire);
}

void CUninstallerFrameWnd::Notify(uikit::TNotifyUI& msg) {
    if (msg.type != L"click" || msg.sender == nullptr) return;
    OnClick(msg.sender);
}

void CUninstallerFrameWnd::OnClick(uikit::CControlUI* sender) {
    if (std::optional<wizard::FlowEvent> event = EventForControl(sender)) OnFlowClick(*event);
}

std::optional<wizard::FlowEvent> CUninstallerFrameWnd::EventForControl(const uikit::CControlUI* sender) const {
    using wizard::FlowInput;
    if (sender == closeButton_) return wizard::FlowEvent{FlowInput::CloseButton};
    if (sender == minimiseButton_) return wizard::FlowEvent{FlowInput::Minimise};
    if (sender == cancel1_ || sender == cancel2_) return wizard::FlowEvent{FlowInput::Cancel};
    if (sender == continue_) return wizard::FlowEvent{FlowInput::Continue};
    if (sender == submit_) return wizard::FlowEvent{FlowInput::Submit};
    if (sender == finish_) return wizard::FlowEvent{FlowInput::Finish};
    if (sender == logo_) return wizard::FlowEvent{FlowInput::OpenWebsite};
    if (sender == openFolder_) return wizard::FlowEvent{FlowInput::OpenInstallFolder};
    if (sender == closePrograms_) return wizard::FlowEvent{FlowInput::ClosePrograms};
    if (sender == goOnWithPrograms_) return wizard::FlowEvent{FlowInput::GoOnWithPrograms};
    if (sender == backFromPrograms_) return wizard::FlowEvent{FlowInput::Back};
    if (sender != nullptr) {
        if (const std::optional<std::size_t> program = wizard::EndButtonProgram(*sender)) {
            wizard::FlowEvent end{FlowInput::EndProgram};
            end.program = *program;
            return end;
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (sender == gameLinks_[k]) return wizard::FlowEvent{FlowInput::OpenGameLink, 0, false, k + 1};
    }
    return std::nullopt;
}

// A click whose handling throws (out of memory, most likely) is handed back
// to the flow, which says what still follows.
void CUninstallerFrameWnd::OnFlowClick(wizard::FlowEvent event) {
    try {
        if (event.input == wizard::FlowInput::Submit) {
            wizard::QuestionnaireAnswers answers;
            try {
                answers = wizard::CollectAnswers(PaintManager(), survey_);
            } catch (...) {
                answers = {};  // the answers are lost, not the uninstall
            }
            // Kept even when refused: the next submit collects them anew.
            surveyMask_ = answers.surveyMask;
            otherReasonText_ = std::move(answers.otherReason);
            event.otherReasonLength = otherReasonText_.size();
        }
        Dispatch(event);
    } catch (...) {
        Dispatch(wizard::InputFailedEvent(event.input));
    }
}

void CUninstallerFrameWnd::Dispatch(const wizard::FlowEvent& event) {
    std::optional<wizard::CommandKind> failed = ExecuteUntilFailure(flow_.Handle(event));
    while (failed) failed = ExecuteUntilFailure(flow_.Handle(wizard::CommandFailedEvent(*failed)));
}

std::optional<wizard::CommandKind> CUninstallerFrameWnd::ExecuteUntilFailure(
    const std::vector<wizard::Command>& commands) {
    for (const wizard::Command& command : commands) {
        if (!Execute(command)) return command.kind;
    }
    return std::nullopt;
}

bool CUninstallerFrameWnd::Execute(const wizard::Command& command) {
    using wizard::CommandKind;
    switch (command.kind) {
    case CommandKind::ShowPage:
    case CommandKind::BuildQuestionnaire:
    case CommandKind::WarnFreeText:
    case CommandKind::ShowFilesLeft:
        return ExecutePageCommand(command);
    case CommandKind::Report:
    case CommandKind::StartWorker:
    case CommandKind::ForgetAnswers:
    case CommandKind::TellNotStarted:
    case CommandKind::TellNothingRemoved:
        return ExecuteUninstallCommand(command);
    case CommandKind::Close:
    case CommandKind::EndLoop:
    case CommandKind::Minimise:
    case CommandKind::OpenAddress:
    case CommandKind::OpenInstallFolder:
        ExecuteWindowCommand(command);
        return true;
    case CommandKind::FindPrograms:
    case CommandKind::ShowPrograms:
    case CommandKind::ClosePrograms:
    case CommandKind::EndProgram:
        return ExecuteProgramsCommand(command);
    }
    return true;
}

bool CUninstallerFrameWnd::ExecutePageCommand(const wizard::Command& command) {
    switch (command.kind) {
    case wizard::CommandKind::ShowPage:
        SwitchStep(command.page);
        break;
    case wizard::CommandKind::BuildQuestionnaire:
        return BuildQuestionnaire();
    case wizard::CommandKind::WarnFreeText:
        ::MessageBoxW(GetHWND(), L"其它原因中输入的字数请勿超过140", L"warning", MB_OK);
        break;
    case wizard::CommandKind::ShowFilesLeft:
        ShowFilesLeft(command.filesLeft);
        break;
    default:
        break;
    }
    return true;
}

bool CUninstallerFrameWnd::ExecuteUninstallCommand(const wizard::Command& command) {
    switch (command.kind) {
    case wizard::CommandKind::Report:
        ReportCode(command.report == wizard::ReportKind::Started ? stats::kEventStarted : stats::kEventCancelled);
        break;
    case wizard::CommandKind::StartWorker:
        return StartUninstall();
    case wizard::CommandKind::ForgetAnswers:
        surveyMask_ = 0;
        otherReasonText_.clear();
        break;
    case wizard::CommandKind::TellNotStarted:
        ::MessageBoxW(GetHWND(), kUninstallNotStartedText, kMessageCaption, MB_OK | MB_ICONERROR);
        break;
    case wizard::CommandKind::TellNothingRemoved:
        ::MessageBoxW(GetHWND(), kNothingRemovedText, kMessageCaption, MB_OK | MB_ICONERROR);
        break;
    default:
        break;
    }
    return true;
}

void CUninstallerFrameWnd::ExecuteWindowCommand(const wizard::Command& command) {
    switch (command.kind) {
    case wizard::CommandKind::Close:
        CloseWizard();
        break;
    case wizard::CommandKind::EndLoop:
        ::PostQuitMessage(0);
        break;
    case wizard::CommandKind::Minimise:
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case wizard::CommandKind::OpenAddress:
        OpenLink(command.link);
        break;
    case wizard::CommandKind::OpenInstallFolder:
        // A folder gone or swapped for a file by now opens nothing.
        wizard::OpenFolderAsUser(context_->InstallDir());
        break;
    default:
        break;
    }
}

bool CUninstallerFrameWnd::ExecuteProgramsCommand(const wizard::Command& command) {
    switch (command.kind) {
    case wizard::CommandKind::FindPrograms:
        return FindPrograms();
    case wizard::CommandKind::ShowPrograms:
        ShowPrograms(command.endChoices);
        break;
    case wizard::CommandKind::ClosePrograms:
        return ClosePrograms();
    case wizard::CommandKind::EndProgram:
        return EndProgram(command.program);
    default:
        break;
    }
    return true;
}

void CUninstallerFrameWnd::ShowFilesLeft(int filesLeft) {
    // The programs that were in the way when the uninstall began hold
    // what is left, as far as anyone knows.
    std::vector<std::wstring> heldBy;
    for (const machine::ProgramInTheWay& program : programsInTheWay_) heldBy.push_back(program.name);
    wizard::ShowFilesLeft(PaintManager(), filesLeft, heldBy);
}

// False when page 2 could not be built; the uninstall then goes on without it.
bool CUninstallerFrameWnd::BuildQuestionnaire() {
    try {
        wizard::BuildQuestionnairePage(PaintManager(), survey_);
    } catch (...) {
        return false;
    }
    return true;
}

// An event that cannot even be queued is lost; the flow goes on.
void CUninstallerFrameWnd::ReportCode(const char* code) {
    try {
        events_->SendEvent(code, nullptr, 0, nullptr);
    } catch (...) {
    }
}

bool CUninstallerFrameWnd::StartUninstall() {
    if (!handover_) return false;
    uninstall::UninstallJob job;
    job.context = context_.get();
    job.progress = handover_.get();
    job.reporter = this;
    try {
        return uninstall::StartUninstallWorker(job);
    } catch (...) {
        return false;
    }
}

bool CUninstallerFrameWnd::FindPrograms() {
    programsInTheWay_.clear();
    return programsTasks_ && programsTasks_->StartSearch(context_->InstallDir());
}

void CUninstallerFrameWnd::ShowPrograms(wizard::EndChoices endChoices) {
    std::vector<std::wstring> names;
    for (const machine::ProgramInTheWay& program : programsInTheWay_) names.push_back(program.name);
    const bool toEnd = endChoices == wizard::EndChoices::Yes;
    wizard::ShowPrograms(PaintManager(), names, toEnd ? wizard::EndButtons::Shown : wizard::EndButtons::Hidden);
    wizard::ShowProgramsStatus(PaintManager(), toEnd ? wizard::NotClosedText() : std::wstring());
    wizard::SetProgramsChoices(PaintManager(), wizard::ProgramsChoices::Enabled);
    // Shown again after a close: the focus comes back from the buttons that were disabled.
    if (flow_.Step() == wizard::kProgramsPage) wizard::FocusWizardPage(PaintManager(), wizard::kProgramsPageNumber);
}

bool CUninstallerFrameWnd::ClosePrograms() {
    if (!programsTasks_ || !programsTasks_->StartClose(programsInTheWay_)) return false;
    wizard::SetProgramsChoices(PaintManager(), wizard::ProgramsChoices::Disabled);
    wizard::ShowProgramsStatus(PaintManager(), wizard::ClosingWaitText(0, machine::kPoliteCloseDeadlineMs));
    return true;
}

bool CUninstallerFrameWnd::EndProgram(std::size_t program) {
    // Only a program of the list the player sees, the one whose line was chosen.
    if (program >= programsInTheWay_.size() || program >= wizard::kProgramLines) return false;
    if (!programsTasks_ || !programsTasks_->StartEnd(programsInTheWay_, program)) return false;
    wizard::SetProgramsChoices(PaintManager(), wizard::ProgramsChoices::Disabled);
    return true;
}

void CUninstallerFrameWnd::OnProgramsTask() {
    if (!programsTasks_) return;
    if (std::optional<machine::ClosingProgress> progress = programsTasks_->TakeProgress()) {
        wizard::ShowProgramsStatus(PaintManager(), wizard::ClosingWaitText(progress->elapsedMs, progress->deadlineMs));
    }
    std::optional<wizard::ProgramsTaskOutcome> outcome = programsTasks_->TakeOutcome();
    if (!outcome) return;
    wizard::FlowInput input = wizard::FlowInput::ProgramsFound;
    wizard::CommandKind task = wizard::CommandKind::FindPrograms;
    if (outcome->kind == wizard::ProgramsTaskKind::Close) {
        input = wizard::FlowInput::ProgramsClosed;
        task = wizard::CommandKind::ClosePrograms;
    } else if (outcome->kind == wizard::ProgramsTaskKind::End) {
        input = wizard::FlowInput::ProgramEnded;
        task = wizard::CommandKind::EndProgram;
    }
    // Handling it may fail (out of memory): then the flow goes on as after
    // a task that could not start.
    try {
        programsInTheWay_ = std::move(outcome->programs);
        Dispatch(ProgramsEvent(input, programsInTheWay_.size()));
    } catch (...) {
        Dispatch(wizard::CommandFailedEvent(task));
    }
}

// The game's web site (0) or game link 1..4, when the layout has it.
void CUninstallerFrameWnd::OpenLink(int link) {
    if (link == 0) {
        OpenWebAddress(context_->Config().website);
    } else if (link >= 1 && link <= 4 && gameLinks_[link - 1] != nullptr) {
        OpenWebAddress(gameLinks_[link - 1]->GetUserData());
    }
}

void CUninstallerFrameWnd::OpenWebAddress(const std::wstring& address) {
    // Elevated, "open" would start any program named here; only web pages go.
    if (!wizard::IsWebAddress(address)) return;
    wizard::OpenWebAddressAsUser(GetHWND(), address);
}

void CUninstallerFrameWnd::SwitchStep(int step) {
    wizard::ShowWizardPage(PaintManager(), step);
    published_.PublishPage(step);
    // Drawn with the skin's disabled image: nothing closes the wizard while
    // the uninstall runs.
    if (closeButton_ != nullptr) closeButton_->SetEnabled(step != 3);
}

void CUninstallerFrameWnd::SetProgress(int percent, const std::wstring& percentText) {
    // A progress text that cannot be set must not keep the finished page,
    // handed over with it, from showing.
    try {
        if (auto* bar = dynamic_cast<uikit::CProgressUI*>(progressBar_)) bar->SetValue(percent);
        if (percentText_ != nullptr) percentText_->SetText(percentText);
    } catch (...) {
    }
}

void CUninstallerFrameWnd::ShowFinishedPage() {
    wizard::FlowEvent done{wizard::FlowInput::WorkerDone};
    done.filesLeft = filesLeft_.load();
    Dispatch(done);
}

void CUninstallerFrameWnd::ShowNothingRemoved() { Dispatch({wizard::FlowInput::NothingRemoved}); }

void CUninstallerFrameWnd::ReportFileNotDeleted(const std::wstring& errorText) {
    // Counted first: page 4 tells of the file even when its report is lost.
    ++filesLeft_;
    // GBK is what the statistics service reads, whatever the system's code page.
    const std::string text = base::ToGbk(errorText);
    events_->SendEvent(stats::kEventFileNotDeleted, nullptr, 0, text.c_str());
}

void CUninstallerFrameWnd::ReportUninstallFinished() {
    otherReasonText_ = uninstall::NormalizeOtherReason(otherReasonText_);
    events_->SendFinishEvent(surveyMask_, otherReasonText_);
}

// Runs once (the flow orders it once); it always ends the message loop. The
// executable's deletion, when the flow ordered it, waits for the loop's end.
void CUninstallerFrameWnd::CloseWizard() {
    const DWORD closeStarted = ::GetTickCount();  // the events get 10 s from here, hiding included
    ShowWindow(SW_HIDE);
    font_.reset();
    // Whatever fails on the way, the loop ends: a hidden window never stays.
    try {
        events_->WaitEventThreads(closeStarted);
    } catch (...) {
    }
    ::PostQuitMessage(0);
}
