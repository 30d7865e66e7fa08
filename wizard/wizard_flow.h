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
//
// Before the uninstall starts, the programs in the way of the removal are
// looked for off the window's thread; when there are any, the page of
// programs in the way offers to close them, to go on without closing them or
// to go back to page 1. The uninstall's start (its event, page 3 and the
// worker) follows the search, the closing or that choice.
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
    // The programs in the way:
    ProgramsFound,    // the search ended, with the number of programs it found
    ClosePrograms,    // InTheWayClose: close them politely, then go on
    GoOnWithPrograms, // InTheWayGoOn: go on without closing them
    Back,             // InTheWayBack: back to page 1
    EndProgram,       // InTheWayEnd<n>: end program `program` (offered once a polite close failed)
    ProgramsClosed,   // the polite close ended, with the number still running
    ProgramEnded,     // the ending of one program ended, with the number still running
};

// The page of programs in the way, as a step of the flow.
constexpr int kProgramsPage = 5;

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
    FindPrograms,        // search for the programs in the way, off the window's thread
    ShowPrograms,        // fill the page of programs in the way; with `endChoices`, one to end each
    ClosePrograms,       // close the programs in the way politely, off the window's thread
    EndProgram,          // end program `program` of the list shown, off the window's thread
};

enum class EndChoices { No, Yes };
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
    std::size_t programs = 0;  // ProgramsFound, ProgramsClosed, ProgramEnded: programs still in the way
    std::size_t program = 0;   // EndProgram: the program's place in the list shown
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
    EndChoices endChoices = EndChoices::No;
    std::size_t program = 0;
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

inline Command ShowProgramsCommand(EndChoices endChoices) {
    Command command{CommandKind::ShowPrograms};
    command.endChoices = endChoices;
    return command;
}
inline Command EndProgramCommand(std::size_t program) {
    Command command{CommandKind::EndProgram};
    command.program = program;
    return command;
}

class WizardFlow {
public:
    std::vector<Command> Handle(const FlowEvent& event);

    // 0 until a page is switched to (page 1 shows from the layout), then 2, 3
    // or 4, or kProgramsPage; 1 after going back to page 1.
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
    // One handler per family of inputs, each adding the commands it orders.
    void WayOn(std::vector<Command>& commands, const FlowEvent& event);  // Continue, Submit
    void ProgramsTaskEnded(std::vector<Command>& commands, const FlowEvent& event);
    void WayOut(std::vector<Command>& commands, FlowInput input);  // cancels, closes, finish, Esc
    void Handover(std::vector<Command>& commands, const FlowEvent& event);  // the survey's, the worker's
    void WindowAction(std::vector<Command>& commands, const FlowEvent& event);  // minimise, links
    void CloseRequest(std::vector<Command>& commands, FlowInput source);
    std::vector<Command> AfterFailedCommand(CommandKind failed);
    std::vector<Command> AfterFailedInput(FlowInput failed);
    // The search for programs in the way, then the uninstall's start.
    void FindPrograms(std::vector<Command>& commands, StartReport order);
    // What ends a search, a close or an ending: the uninstall when nothing
    // is in the way any more, else the page of programs in the way.
    void AfterProgramsTask(std::vector<Command>& commands, std::size_t programsLeft, EndChoices endChoices);
    void ProgramsChoice(std::vector<Command>& commands, const FlowEvent& event);

    int step_ = 0;
    bool surveyHasQuestions_ = false;
    bool workerStarted_ = false;
    bool closing_ = false;  // the close sequence has been ordered; nothing closes twice
    SelfDelete selfDelete_ = SelfDelete::No;
    int filesLeft_ = 0;  // what page 4 says was left

    // What runs off the window's thread for the programs in the way; while
    // one runs, the choices that would start another do nothing.
    enum class ProgramsTask { None, Search, Close, End };
    ProgramsTask task_ = ProgramsTask::None;
    StartReport startOrder_ = StartReport::BeforeWorker;  // of the start the search stands before
    int returnStep_ = 0;              // the page the programs page came from: its close acts as there
    EndChoices endChoices_ = EndChoices::No;  // the page offers to end each program
};

}  // namespace wizard
