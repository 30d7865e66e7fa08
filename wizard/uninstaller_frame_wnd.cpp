#include "wizard/uninstaller_frame_wnd.h"

#include <shellapi.h>
#include <windowsx.h>

#include "app/self_delete.h"
#include "base/text.h"
#include "skin/resource_ids.h"
#include "stats/uninstall_event.h"
#include "uikit/container.h"
#include "uikit/layout_window.h"
#include "uikit/module_resources.h"
#include "uikit/progress.h"
#include "uikit/resources.h"
#include "uninstall/survey_reply.h"
#include "uninstall/uninstall_worker.h"
#include "wizard/desktop_shell.h"
#include "wizard/questionnaire_page.h"
#include "wizard/web_address.h"

namespace {

constexpr wchar_t kMessageCaption[] = L"卸载程序";
constexpr wchar_t kUninstallNotStartedText[] = L"无法开始卸载，游戏没有被卸载。请重新运行卸载程序。";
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

}  // namespace

std::unique_ptr<uikit::CControlUI> CDialogBuilderCallbackEx::CreateControl(std::wstring_view className) {
    if (className == L"ComputerExamine") return std::make_unique<ComputerExamineUI>();
    return nullptr;
}

CUninstallerFrameWnd::CUninstallerFrameWnd(const std::wstring& installDir) {
    context_ = std::make_unique<CUninstallContext>(installDir);
    if (StartRefused()) {
        // Shown before any window exists; the entry point then ends the
        // program without creating the wizard.
        ::MessageBoxW(nullptr, uninstall::ProtectedFolderMessage(installDir).c_str(), L"Error", MB_OK);
        return;
    }
    // The font travels inside the executable so that the skin's texts render
    // on systems that lack the layouts' face.
    context_->SetFontHandle(
        uikit::RegisterFallbackFont(::GetModuleHandleW(nullptr), skin::kFontResourceType, skin::kFontResourceId)
            .release());
    step_ = 0;
}

void CUninstallerFrameWnd::ReportWindowFailure() {
    // A window destroyed while being created has already asked the loop to
    // quit; that request would end the message box's own loop at once.
    MSG quit;
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    ::MessageBoxW(nullptr, kWindowFailureText, kMessageCaption, MB_OK | MB_ICONERROR);
    ::PostQuitMessage(0);
}

LRESULT CUninstallerFrameWnd::OnCreate() {
    if (!uikit::UseResourceArchive(uikit::ResourceModule(), skin::kSkinResourceType, GetSkinResourceId())) {
        return 0;  // no skin: the window stays without controls
    }
    const LONG_PTR style = ::GetWindowLongPtrW(GetHWND(), GWL_STYLE);
    ::SetWindowLongPtrW(GetHWND(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS |
                                                  WS_CLIPCHILDREN);
    paintManager_.Init(GetHWND());
    uikit::CDialogBuilder builder;
    paintManager_.AttachDialog(builder.Create(L"UninstallFrame.xml", &builderCallback_, &paintManager_));
    paintManager_.AddNotifier(this);
    InitWindow();
    return 0;
}

void CUninstallerFrameWnd::InitWindow() {
    context_->SetMainWindow(GetHWND());
    handover_ = std::make_unique<uninstall::ProgressHandover>(GetHWND());
    context_->RequestSurvey();

    auto find = [this](const wchar_t* name) { return paintManager_.FindControl(name); };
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
        swprintf(name, 32, L"Uninstall_Step_%02d", k + 1);
        pages_[k] = find(name);
    }
    if (logo_ != nullptr) logo_->SetToolTip(context_->Config().chsName + L"官网");
    for (int k = 0; k < 4; ++k) {
        if (gameLinks_[k] == nullptr || !gameLinks_[k]->GetUserData().empty()) continue;
        gameLinks_[k]->SetVisible(false);
        wchar_t spacer[32];
        swprintf(spacer, 32, L"Game%02dControl", k + 1);
        if (uikit::CControlUI* control = find(spacer)) control->SetVisible(false);
    }
}

LRESULT CUninstallerFrameWnd::KitThenDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (paintManager_.MessageHandler(message, wParam, lParam, result)) return result;
    return DefaultHandling(message, wParam, lParam);
}

LRESULT CUninstallerFrameWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // A window left with half its layout could never be closed through
        // its pages: failing the creation lets the entry point say so and end.
        try {
            return OnCreate();
        } catch (...) {
            return -1;
        }
    case WM_CLOSE:
        // The task manager, taskkill, a launcher closing its games: the same
        // as the close button of the page shown, never the window's
        // destruction.
        OnCloseRequest(wizard::CloseSource::CloseMessage);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return KitThenDefault(message, wParam, lParam);
    case WM_SIZE:
        OnSize(wParam);
        return KitThenDefault(message, wParam, lParam);
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(lParam);
    case WM_NCACTIVATE:
        if (::IsIconic(GetHWND())) return DefaultHandling(message, wParam, lParam);
        return wParam == 0 ? 1 : 0;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            OnCloseRequest(wizard::CloseSource::SystemCommand);
            return 0;
        } else {
            LRESULT result = 0;
            OnSysCommandOther(wParam, lParam, result);
            return result;
        }
    case kSurveyReadyMessage:
        OnSurveyReady(wParam);
        return 0;
    case uninstall::kProgressHandoverMessage:
        if (handover_) handover_->Drain(*this);
        return 0;
    default:
        return KitThenDefault(message, wParam, lParam);
    }
}

void CUninstallerFrameWnd::OnSize(WPARAM wParam) {
    if (wParam != SIZE_MINIMIZED) uikit::ApplyRoundCorner(paintManager_, GetHWND());
}

void CUninstallerFrameWnd::OnGetMinMaxInfo(MINMAXINFO& info) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT work = monitor.rcWork;
    ::OffsetRect(&work, -monitor.rcMonitor.left, -monitor.rcMonitor.top);
    info.ptMaxPosition = {work.left, work.top};
    info.ptMaxSize = {work.right, work.bottom};
    const SIZE minimum = paintManager_.GetMinInfo();
    const SIZE maximum = paintManager_.GetMaxInfo();
    if (minimum.cx > 0) info.ptMinTrackSize.x = minimum.cx;
    if (minimum.cy > 0) info.ptMinTrackSize.y = minimum.cy;
    if (maximum.cx > 0) info.ptMaxTrackSize.x = maximum.cx;
    if (maximum.cy > 0) info.ptMaxTrackSize.y = maximum.cy;
}

void CUninstallerFrameWnd::OnSysCommandOther(WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const bool wasZoomed = ::IsZoomed(GetHWND()) != 0;
    result = KitThenDefault(WM_SYSCOMMAND, wParam, lParam);
    const bool zoomed = ::IsZoomed(GetHWND()) != 0;
    if (zoomed == wasZoomed) return;
    uikit::CControlUI* maximise = paintManager_.FindControl(L"maxbtn");
    uikit::CControlUI* restore = paintManager_.FindControl(L"restorebtn");
    if (maximise != nullptr) maximise->SetVisible(!zoomed);
    if (restore != nullptr) restore->SetVisible(zoomed);
}

// The caption band (the top 110 pixels) drags the window, except where a
// button, an option or a text sits.
LRESULT CUninstallerFrameWnd::OnNcHitTest(LPARAM lParam) {
    return uikit::CaptionHitTest(paintManager_, GetHWND(), lParam);
}

// Any program of the same user can post this message with any parameter:
// the survey is taken from the context, and only once the context has it.
void CUninstallerFrameWnd::OnSurveyReady(WPARAM survey) {
    if (survey != reinterpret_cast<WPARAM>(&context_->Survey()) || !context_->SurveyArrived()) return;
    try {
        SurveyInfo copy = context_->Survey();
        survey_ = std::move(copy);
    } catch (...) {
        // Too large to copy: no questionnaire, as when none had arrived.
    }
}

void CUninstallerFrameWnd::Notify(uikit::TNotifyUI& msg) {
    if (msg.type != L"click" || msg.sender == nullptr) return;
    try {
        OnClick(msg.sender);
    } catch (...) {
        OnClickFailed(msg.sender);
    }
}

void CUninstallerFrameWnd::OnClick(uikit::CControlUI* sender) {
    if (sender == closeButton_) {
        OnCloseRequest(wizard::CloseSource::CloseButton);
    } else if (sender == minimiseButton_) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (sender == cancel1_ || sender == cancel2_) {
        CancelAndClose();
    } else if (sender == continue_) {
        OnContinue();
    } else if (sender == submit_) {
        OnSubmitQuestionnaire();
    } else if (sender == finish_) {
        CloseWizard();
    } else if (sender == logo_) {
        OpenWebAddress(context_->Config().website);
    } else {
        for (uikit::CControlUI* link : gameLinks_) {
            if (sender == link) OpenWebAddress(link->GetUserData());
        }
    }
}

// A click whose handling failed (out of memory, most likely) still does what
// the user asked for where that can be done: the way on leads to the
// uninstall without the questionnaire, whose answers are optional, and every
// way out closes. Only a link that did not open stays without effect.
void CUninstallerFrameWnd::OnClickFailed(uikit::CControlUI* sender) {
    if (sender == continue_ || sender == submit_) {
        if (workerStarted_) return;  // the uninstall runs; at most an event was lost
        surveyMask_ = 0;
        otherReasonText_.clear();
        BeginUninstall(StartReport::BeforeWorker);
    } else if (sender == closeButton_) {
        OnCloseRequest(wizard::CloseSource::CloseButton);
    } else if (sender == cancel1_ || sender == cancel2_) {
        CancelAndClose();
    } else if (sender == finish_) {
        CloseWizard();
    }
}

void CUninstallerFrameWnd::OnCloseRequest(wizard::CloseSource source) {
    if (closing_) return;
    switch (wizard::ActionForClose(step_, source)) {
    case wizard::CloseAction::Ignore:
        return;
    case wizard::CloseAction::QuitAtOnce:
        ::PostQuitMessage(0);
        return;
    case wizard::CloseAction::ReportCancelAndClose:
        CancelAndClose();
        return;
    case wizard::CloseAction::CloseWizard:
        CloseWizard();
        return;
    }
}

void CUninstallerFrameWnd::CancelAndClose() {
    if (closing_) return;
    ReportCode(stats::kEventCancelled);
    CloseWizard();
}

void CUninstallerFrameWnd::OnContinue() {
    if (!survey_.questions.empty() && ShowQuestionnaire()) return;
    // Without a questionnaire the start is reported before the worker runs.
    BeginUninstall(StartReport::BeforeWorker);
}

// False when page 2 could not be built; the uninstall then goes on without it.
bool CUninstallerFrameWnd::ShowQuestionnaire() {
    try {
        wizard::BuildQuestionnairePage(paintManager_, survey_);
    } catch (...) {
        return false;
    }
    SwitchStep(2);
    return true;
}

void CUninstallerFrameWnd::OnSubmitQuestionnaire() {
    wizard::QuestionnaireAnswers answers;
    try {
        answers = wizard::CollectAnswers(paintManager_, survey_);
    } catch (...) {
        answers = {};  // the answers are lost, not the uninstall
    }
    surveyMask_ = answers.surveyMask;
    otherReasonText_ = std::move(answers.otherReason);
    if (otherReasonText_.size() > wizard::kOtherReasonLimit) {
        ::MessageBoxW(GetHWND(), L"其它原因中输入的字数请勿超过140", L"warning", MB_OK);
        return;
    }
    BeginUninstall(StartReport::AfterWorker);
}

void CUninstallerFrameWnd::BeginUninstall(StartReport order) {
    if (order == StartReport::BeforeWorker) ReportCode(stats::kEventStarted);
    SwitchStep(3);
    if (!StartUninstall()) {
        EndBecauseUninstallCannotStart();
        return;
    }
    if (order == StartReport::AfterWorker) ReportCode(stats::kEventStarted);
}

// An event that cannot even be queued is lost; the flow goes on.
void CUninstallerFrameWnd::ReportCode(const char* code) {
    try {
        context_->SendEvent(code, nullptr, 0, nullptr);
    } catch (...) {
    }
}

bool CUninstallerFrameWnd::StartUninstall() {
    if (workerStarted_ || !handover_) return workerStarted_;
    uninstall::UninstallJob job;
    job.context = context_.get();
    job.progress = handover_.get();
    job.reporter = this;
    try {
        workerStarted_ = uninstall::StartUninstallWorker(job);
    } catch (...) {
        workerStarted_ = false;
    }
    return workerStarted_;
}

// Nothing has been removed yet (the worker removes everything, and it never
// ran), so the program says so and ends rather than wait on page 3 forever.
void CUninstallerFrameWnd::EndBecauseUninstallCannotStart() {
    ::MessageBoxW(GetHWND(), kUninstallNotStartedText, kMessageCaption, MB_OK | MB_ICONERROR);
    CloseWizard();
}

void CUninstallerFrameWnd::OpenWebAddress(const std::wstring& address) {
    // Elevated, "open" would start any program named here; only web pages go.
    if (!wizard::IsWebAddress(address)) return;
    wizard::OpenWebAddressAsUser(GetHWND(), address);
}

void CUninstallerFrameWnd::SwitchStep(int step) {
    for (int k = 0; k < 4; ++k) {
        if (pages_[k] != nullptr) pages_[k]->SetVisible(k + 1 == step);
    }
    // Drawn with the skin's disabled image: nothing closes the wizard while
    // the uninstall runs.
    if (closeButton_ != nullptr) closeButton_->SetEnabled(step != 3);
    step_ = step;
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

void CUninstallerFrameWnd::ShowFinishedPage() { SwitchStep(4); }

void CUninstallerFrameWnd::ReportFileNotDeleted(const std::wstring& errorText) {
    // GBK is what the statistics service reads, whatever the system's code page.
    const std::string text = base::ToGbk(errorText);
    context_->SendEvent(stats::kEventFileNotDeleted, nullptr, 0, text.c_str());
}

void CUninstallerFrameWnd::ReportUninstallFinished() {
    otherReasonText_ = uninstall::NormalizeOtherReason(otherReasonText_);
    context_->SendFinishEvent(surveyMask_, otherReasonText_);
}

void CUninstallerFrameWnd::CloseWizard() {
    if (closing_) return;
    closing_ = true;
    const DWORD closeStarted = ::GetTickCount();  // the events get 10 s from here, hiding included
    ShowWindow(SW_HIDE);
    if (HANDLE font = context_->FontHandle()) {
        ::RemoveFontMemResourceEx(font);
        context_->SetFontHandle(nullptr);
    }
    // Whatever fails on the way, the loop ends: a hidden window never stays.
    try {
        context_->WaitEventThreads(closeStarted);
    } catch (...) {
    }
    if (step_ == 4) {
        try {
            app::LaunchSelfDelete();
        } catch (...) {
        }
    }
    ::PostQuitMessage(0);
}
