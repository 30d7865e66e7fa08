// The wizard's flow as a state machine of its own: what each click, close
// request or hand-over does on the page shown. It knows no window and no UI
// kit; the window turns named controls and messages into inputs and carries
// out the commands the flow returns, in order. Every case is a table entry
// of a unit test, not a run of the whole program.
//
// What follows a failure is the flow's too. A command that fails (building
// the questionnaire page, starting the worker) ends its list, and a click
// whose handling throws part-way ends wherever it was; either way the window
// hands the flow one Failed event naming what failed, carries out the
// commands that come back, and keeps no recovery of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace wizard {

// At most this many UTF-16 units of free text are accepted.
constexpr std::size_t kOtherReasonLimit = 140;

enum class FlowInput {
    Continue,        // UninstallNextStep
    Submit,          // BeginUnistall, with the length of the free text
    Cancel,          // CloseUnistall01, CloseUnistall02
    CloseButton,     // UninstallBtnClose
    CloseMessage,    // WM_CLOSE: the task manager, taskkill without /F, a launcher
    SystemClose,     // SC_CLOSE: Alt+F4, the system menu
    Finish,          // UnistallFinished
    Minimise,        // UninstallBtnMin
    OpenWebsite,     // UninstallLogo
    OpenGameLink,    // Game01..Game04, with the link's number
    OpenInstallFolder,  // OpenInstallFolder, the link of page 4's line about the files left
    SurveyArrived,   // the window took its copy of the survey
    WorkerDone,      // the worker handed over the switch to page 4, with the files it left
    NothingRemoved,  // the worker ended without removing anything (no installation folder to empty)
    Escape,          // the Esc key: the cancel of the page shown (finish on page 4)
    Failed,          // the window's hand-back: a command failed, or an input's handling threw
};

enum class CommandKind {
    ShowPage,            // `page` shown, the other three hidden; the step is `page`
    BuildQuestionnaire,  // fill page 2 from the window's survey copy
    Report,              // `report`, on a thread of its own
    StartWorker,         // the uninstall thread
    WarnFreeText,        // "其它原因中输入的字数请勿超过140"; page 2 stays
    ForgetAnswers,       // mask 0, no free text
    TellNotStarted,      // the uninstall could not start; nothing was removed
    TellNothingRemoved,  // the installation folder could not be reached as it was; nothing was removed
    Close,               // the close sequence; `selfDelete` after the message loop
    EndLoop,             // end the message loop and nothing else
    Minimise,            // SC_MINIMIZE to the window
    OpenAddress,         // the game's web site (`link` 0) or game link `link` in the browser
    ShowFilesLeft,       // page 4 says that `filesLeft` files are left and links to the folder
    OpenInstallFolder,   // the installation folder in the desktop's file manager
};

enum class ReportKind { Started, Cancelled };  // "12040000", "12050000"
enum class SelfDelete { No, Yes };

struct FlowEvent {
    FlowInput input;
    std::size_t otherReasonLength = 0;  // Submit: UTF-16 units of the free text
    bool surveyHasQuestions = false;    // SurveyArrived: the copy holds at least one question
    int link = 0;                       // OpenGameLink: 1..4
    int filesLeft = 0;                  // WorkerDone: files (and folders) the walk reported it could not remove
    // Failed: the command that could not be carried out, or none when the
    // handling of `failedInput` threw part-way.
    std::optional<CommandKind> failedCommand = std::nullopt;
    FlowInput failedInput = FlowInput::Failed;
};

// The window could not carry out `command`; the rest of its list was dropped.
FlowEvent CommandFailedEvent(CommandKind command);
// The handling of `input` threw part-way (out of memory, most likely): what
// it had done stands, the rest did not happen.
FlowEvent InputFailedEvent(FlowInput input);

struct Command {
    CommandKind kind;
    int page = 0;
    ReportKind report = ReportKind::Started;
    SelfDelete selfDelete = SelfDelete::No;
    int link = 0;
    int filesLeft = 0;
};

bool operator==(const Command& a, const Command& b);
inline Command ShowPageCommand(int page) { return Command{CommandKind::ShowPage, page}; }
inline Command ReportCommand(ReportKind report) { return Command{CommandKind::Report, 0, report}; }
inline Command CloseCommand(SelfDelete selfDelete) {
    return Command{CommandKind::Close, 0, ReportKind::Started, selfDelete};
}
inline Command OpenAddressCommand(int link) {
    return Command{CommandKind::OpenAddress, 0, ReportKind::Started, SelfDelete::No, link};
}
inline Command ShowFilesLeftCommand(int filesLeft) {
    return Command{CommandKind::ShowFilesLeft, 0, ReportKind::Started, SelfDelete::No, 0, filesLeft};
}

class WizardFlow {
public:
    std::vector<Command> Handle(const FlowEvent& event);

    // 0 until a page is switched to (page 1 shows from the layout), then 2, 3 or 4.
    int Step() const { return step_; }
    // The close sequence was ordered with the executable's deletion.
    bool EndsWithSelfDelete() const { return selfDelete_ == SelfDelete::Yes; }

private:
    // Without the questionnaire the start is reported before the worker
    // starts, after submitting it once the worker runs.
    enum class StartReport { BeforeWorker, AfterWorker };
    void ShowPage(std::vector<Command>& commands, int page);
    void BeginUninstall(std::vector<Command>& commands, StartReport order);
    void Close(std::vector<Command>& commands);
    std::vector<Command> CloseRequest(FlowInput source);
    std::vector<Command> AfterFailedCommand(CommandKind failed);
    std::vector<Command> AfterFailedInput(FlowInput failed);

    int step_ = 0;
    bool surveyHasQuestions_ = false;
    bool workerStarted_ = false;
    bool closing_ = false;  // the close sequence has been ordered; nothing closes twice
    SelfDelete selfDelete_ = SelfDelete::No;
    int filesLeft_ = 0;  // what page 4 says was left
};

}  // namespace wizard
