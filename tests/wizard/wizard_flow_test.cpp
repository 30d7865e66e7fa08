/*
 * Drives the wizard's flow as a plain state machine, without a window: events go in, and the
 * ordered commands, the step and the self-delete flag are compared with tables. Each case starts a
 * fresh flow, replays a list of earlier inputs and checks the answer to one more. The commands are
 * only compared and not carried out, so the results of a search, a close or the worker are fed in
 * as events too, and so are failures. Named input lists stand for the states and are shared by the
 * tables, so changing one list changes many cases.
 */
#include "wizard/wizard_flow.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace wizard {

// Lets a failed expectation print the commands.
void PrintTo(const Command& command, std::ostream* out) {
    // GoogleTest finds this function by argument-dependent lookup, which is why it sits in
    // namespace wizard beside Command; in the unnamed namespace below it would not be found and
    // failures would print raw bytes.
    switch (command.kind) {
        case CommandKind::ShowPage: *out << "ShowPage"; break;
        case CommandKind::BuildQuestionnaire: *out << "BuildQuestionnaire"; break;
        case CommandKind::Report: *out << "Report"; break;
        case CommandKind::StartWorker: *out << "StartWorker"; break;
        case CommandKind::WarnFreeText: *out << "WarnFreeText"; break;
        case CommandKind::ForgetAnswers: *out << "ForgetAnswers"; break;
        case CommandKind::TellNotStarted: *out << "TellNotStarted"; break;
        case CommandKind::TellNothingRemoved: *out << "TellNothingRemoved"; break;
        case CommandKind::Close: *out << "Close"; break;
        case CommandKind::EndLoop: *out << "EndLoop"; break;
        case CommandKind::Minimise: *out << "Minimise"; break;
        case CommandKind::OpenAddress: *out << "OpenAddress"; break;
        case CommandKind::ShowFilesLeft: *out << "ShowFilesLeft"; break;
        case CommandKind::OpenInstallFolder: *out << "OpenInstallFolder"; break;
        case CommandKind::FindPrograms: *out << "FindPrograms"; break;
        case CommandKind::ShowPrograms: *out << "ShowPrograms"; break;
        case CommandKind::ClosePrograms: *out << "ClosePrograms"; break;
        case CommandKind::EndProgram: *out << "EndProgram"; break;
        default: *out << "CommandKind(" << static_cast<int>(command.kind) << ")"; break;  // one added since
    }
    // A value is printed only for the kind it belongs to, as in ShowPage(3). Two commands of one
    // kind that differ in some other field therefore print alike.
    if (command.kind == CommandKind::ShowPage) *out << "(" << command.page << ")";
    if (command.kind == CommandKind::Report) {
        *out << (command.report == ReportKind::Started ? "(started)" : "(cancelled)");
    }
    if (command.kind == CommandKind::OpenAddress) *out << "(" << command.link << ")";
    if (command.kind == CommandKind::ShowFilesLeft) *out << "(" << command.filesLeft << ")";
    if (command.kind == CommandKind::ShowPrograms) {
        *out << (command.endChoices == EndChoices::Yes ? "(with end choices)" : "(without end choices)");
    }
    if (command.kind == CommandKind::EndProgram) *out << "(" << command.program << ")";
    // The two closes differ in nothing but this choice, so without it a failed finish row would
    // show the same text on both sides.
    if (command.kind == CommandKind::Close) {
        *out << (command.selfDelete == SelfDelete::Yes ? "(self-delete)" : "(no self-delete)");
    }
}

}  // namespace wizard

namespace {

using wizard::Command;
using wizard::CommandKind;
using wizard::EndChoices;
using wizard::FlowEvent;
using wizard::FlowInput;
using wizard::ReportKind;
using wizard::SelfDelete;

// Sets the input alone and leaves the other fields at their defaults. In(FlowInput::WorkerDone)
// thus stands for a worker that left no files behind.
FlowEvent In(FlowInput input) { return FlowEvent{input}; }

// The braces fill the fields by position: the input, the length of the free text, then whether the
// survey has questions. The 0 is there only to reach the third field, and reordering the fields
// would break these helpers.
FlowEvent Survey(bool hasQuestions) { return FlowEvent{FlowInput::SurveyArrived, 0, hasQuestions}; }
FlowEvent Submit(std::size_t otherReasonLength) { return FlowEvent{FlowInput::Submit, otherReasonLength}; }
// The tables write page numbers as literals: 1 is the farewell page, 2 the questionnaire, 3 the
// running uninstall and 4 the finished page. The programs page goes by its constant.
Command Page(int page) { return wizard::ShowPageCommand(page); }
// The search, the polite close or the ending of one program ended with
// `programs` still in the way.
FlowEvent Programs(FlowInput input, std::size_t programs) {
    FlowEvent event{input};
    event.programs = programs;
    return event;
}
// For a search that was asked for, the count picks the way on: Found(0) starts the uninstall,
// while Found(1) and Found(2) fill and show the programs page.
FlowEvent Found(std::size_t programs) { return Programs(FlowInput::ProgramsFound, programs); }
// Counts those still running after the polite close, not those that ended. After Found(2),
// Closed(1) means that one of the two is left, and Closed(0) starts the uninstall.
FlowEvent Closed(std::size_t programs) { return Programs(FlowInput::ProgramsClosed, programs); }
// Again the number left: with two running, ending one gives Ended(1) and the list is shown again;
// Ended(0) starts the uninstall.
FlowEvent Ended(std::size_t programs) { return Programs(FlowInput::ProgramEnded, programs); }
// Here the number names one program and is not a count. The flow hands it back unchanged, so
// EndChoice(0) expects EndProgramCommand(0).
FlowEvent EndChoice(std::size_t program) {
    FlowEvent event{FlowInput::EndProgram};
    event.program = program;
    return event;
}
// A count above zero adds a command before the page: WorkerDone(3) expects
// ShowFilesLeftCommand(3), then Page(4), so that the line is in place when the page appears. It
// also makes the folder link work.
FlowEvent WorkerDone(int filesLeft) {
    FlowEvent done{FlowInput::WorkerDone};
    done.filesLeft = filesLeft;
    return done;
}

const Command kBuild{CommandKind::BuildQuestionnaire};
const Command kStartWorker{CommandKind::StartWorker};
const Command kWarn{CommandKind::WarnFreeText};
// Expected when the handling of continue or submit failed, and then ahead of the start report, so
// that the uninstall goes on without the answers. A questionnaire that could not be built starts
// the uninstall without this command.
const Command kForget{CommandKind::ForgetAnswers};
// This and the next one are each followed by a close without self-delete, since in both cases the
// program has not been removed.
const Command kTellNotStarted{CommandKind::TellNotStarted};
const Command kTellNothingRemoved{CommandKind::TellNothingRemoved};
const Command kEndLoop{CommandKind::EndLoop};
const Command kMinimise{CommandKind::Minimise};
const Command kOpenFolder{CommandKind::OpenInstallFolder};
const Command kFind{CommandKind::FindPrograms};
// The order to close them, not the click: FlowInput::ClosePrograms is what the player chose,
// CommandKind::ClosePrograms is the work the flow orders in answer.
const Command kClosePrograms{CommandKind::ClosePrograms};
// The list without a way to end a program. It is expected after a search, and again when a polite
// close could not start or its choice failed, because no close has been tried to its end by then.
const Command kShowPrograms = wizard::ShowProgramsCommand(EndChoices::No);
// Expected once a polite close has finished and left some running, and it stays the right list
// when an ending fails or leaves others.
const Command kShowProgramsToEnd = wizard::ShowProgramsCommand(EndChoices::Yes);
constexpr int kProgramsPage = wizard::kProgramsPage;
const Command kStarted = wizard::ReportCommand(ReportKind::Started);
const Command kCancelled = wizard::ReportCommand(ReportKind::Cancelled);
const Command kClose = wizard::CloseCommand(SelfDelete::No);
// Expected only from the finished page, on finish, the close button, WM_CLOSE or Esc. Every other
// close in the tables keeps the program.
const Command kCloseAndDelete = wizard::CloseCommand(SelfDelete::Yes);

// The inputs that lead to each page.
const std::vector<FlowEvent> kOnFarewell = {};
// The arrival alone changes neither page nor step. It shows only in the next continue, which then
// builds the questionnaire instead of starting the search.
const std::vector<FlowEvent> kOnFarewellWithSurvey = {Survey(true)};
// The survey has to come before the continue: without it, the same continue orders a search and
// the step stays 0.
const std::vector<FlowEvent> kOnQuestionnaire = {Survey(true), In(FlowInput::Continue)};
// The search has no page of its own, so the step is still 0 here. A second continue is ignored in
// this state, while cancel still works.
const std::vector<FlowEvent> kSearching = {In(FlowInput::Continue)};
// The step stays 2 while this search runs. Submit(0) stands for an empty free text, well within
// the limit, so it is not refused.
const std::vector<FlowEvent> kSearchingAfterQuestionnaire = {Survey(true), In(FlowInput::Continue), Submit(0)};
// Found(0) is what starts the worker; continue alone only orders the search. From here on the step
// is 3 and none of the ways to close has an effect.
const std::vector<FlowEvent> kOnProgress = {In(FlowInput::Continue), Found(0)};
const std::vector<FlowEvent> kOnProgressAfterQuestionnaire = {Survey(true), In(FlowInput::Continue), Submit(0),
                                                              Found(0)};
// The hand-over carries no files left, so the folder link does nothing in this state.
const std::vector<FlowEvent> kOnFinished = {In(FlowInput::Continue), Found(0), In(FlowInput::WorkerDone)};
const std::vector<FlowEvent> kOnFinishedWithFilesLeft = {In(FlowInput::Continue), Found(0), WorkerDone(3)};
// The page of programs in the way: after the search, after a polite close
// that left some running, while they are being closed or one is being ended.
const std::vector<FlowEvent> kOnPrograms = {In(FlowInput::Continue), Found(2)};
// Shows the same page as the list above, yet must stay a separate state: from here the close
// button closes without reporting a cancel, and the start is reported only after the worker was
// ordered.
const std::vector<FlowEvent> kOnProgramsAfterQuestionnaire = {Survey(true), In(FlowInput::Continue), Submit(0),
                                                              Found(2)};
// The choices and back are ignored here until the close hands over, but the close button still
// gets through.
const std::vector<FlowEvent> kClosingPrograms = {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms)};
// One of the two is still running, so this is the first state in which a program may be ended by
// choice.
const std::vector<FlowEvent> kOnProgramsNotClosed = {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms),
                                                     Closed(1)};
// Closed(2) means the polite close ended neither of the two. The choice then keeps the flow busy
// until Ended arrives, so a second choice is ignored.
const std::vector<FlowEvent> kEndingProgram = {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms),
                                               Closed(2), EndChoice(1)};
// Back sets the step to 1, whereas a fresh flow shows the same page at step 0. Continue and cancel
// have to behave alike at both.
const std::vector<FlowEvent> kBackOnFarewell = {In(FlowInput::Continue), Found(2), In(FlowInput::Back)};

// One case: the state is reached by replaying inputs, and only the answer to the last input is
// compared.
struct Row {
    const char* behaviour;
    std::vector<FlowEvent> before;
    FlowEvent input;
    // Compared as a whole vector, so the order counts too, and an empty list demands that the
    // input is ignored.
    std::vector<Command> commands;
    // Checked even where no command is expected, which catches an input that moves the flow
    // silently. Cancel leaves it alone: after a cancel on the questionnaire it is still 2.
    int stepAfter;
    // True once a close with self-delete was ordered, and it must stay true: a second finish is
    // ignored and the flag still holds.
    bool selfDeleteAfter;
};

// The free text limit is tested at its edge: 140 characters go on to the search, 141 only warn and
// leave the step at 2, and a later submit of 3 is accepted. Hand-overs count only while the work
// they belong to is under way, so Found(0) on the farewell page, or Closed(0) before a close was
// chosen, expects no command. After one close has been ordered, further clicks and late hand-overs
// expect none either, which keeps the report and the close from happening twice.
const Row kRows[] = {
    // Clicks on the pages.
    {"cancel on the farewell page reports the cancel, then closes", kOnFarewell, In(FlowInput::Cancel),
     {kCancelled, kClose}, 0, false},
    {"cancel on the questionnaire reports the cancel, then closes", kOnQuestionnaire, In(FlowInput::Cancel),
     {kCancelled, kClose}, 2, false},
    {"continue with a survey of questions builds and shows the questionnaire", kOnFarewellWithSurvey,
     In(FlowInput::Continue), {kBuild, Page(2)}, 2, false},
    {"continue without a survey first looks for programs in the way", kOnFarewell, In(FlowInput::Continue),
     {kFind}, 0, false},
    {"continue with an active survey of no questions skips the questionnaire", {Survey(false)},
     In(FlowInput::Continue), {kFind}, 0, false},
    {"submit with 140 characters first looks for programs in the way", kOnQuestionnaire, Submit(140), {kFind}, 2,
     false},
    {"submit with 141 characters warns and stays on the questionnaire", kOnQuestionnaire, Submit(141), {kWarn}, 2,
     false},
    {"submit within the limit after a refused one proceeds", {Survey(true), In(FlowInput::Continue), Submit(141)},
     Submit(3), {kFind}, 2, false},
    {"finish closes and deletes the program", kOnFinished, In(FlowInput::Finish), {kCloseAndDelete}, 4, true},
    {"minimise on the farewell page minimises", kOnFarewell, In(FlowInput::Minimise), {kMinimise}, 0, false},
    {"minimise while the uninstall runs minimises", kOnProgress, In(FlowInput::Minimise), {kMinimise}, 3, false},
    {"the logo opens the game's web site", kOnFarewell, In(FlowInput::OpenWebsite),
     {wizard::OpenAddressCommand(0)}, 0, false},
    {"a game link opens its own address", kOnFinished, FlowEvent{FlowInput::OpenGameLink, 0, false, 3},
     {wizard::OpenAddressCommand(3)}, 4, false},

    // Hand-overs.
    {"a survey arriving on the farewell page changes no page", kOnFarewell, Survey(true), {}, 0, false},
    {"a survey arriving while the uninstall runs is never shown", kOnProgress, Survey(true), {}, 3, false},
    {"a survey arriving on the finished page is never shown", kOnFinished, Survey(true), {}, 4, false},
    {"the worker's hand-over shows the finished page", kOnProgress, In(FlowInput::WorkerDone), {Page(4)}, 4, false},
    {"the worker's hand-over after the questionnaire shows the finished page", kOnProgressAfterQuestionnaire,
     In(FlowInput::WorkerDone), {Page(4)}, 4, false},
    {"files left: the finished page comes with its line about them", kOnProgress, WorkerDone(3),
     {wizard::ShowFilesLeftCommand(3), Page(4)}, 4, false},
    {"the folder link of the finished page opens the installation folder", kOnFinishedWithFilesLeft,
     In(FlowInput::OpenInstallFolder), {kOpenFolder}, 4, false},
    {"without files left there is no folder to open", kOnFinished, In(FlowInput::OpenInstallFolder), {}, 4, false},
    {"the folder link does nothing before page 4", kOnProgress, In(FlowInput::OpenInstallFolder), {}, 3, false},
    {"finish with files left still deletes the program", kOnFinishedWithFilesLeft, In(FlowInput::Finish),
     {kCloseAndDelete}, 4, true},

    // States: what leaves each page, and what is never done twice.
    {"the close sequence runs once: a second close button does nothing", {In(FlowInput::CloseButton)},
     In(FlowInput::CloseButton), {}, 0, false},
    {"the close sequence runs once: cancel after a close does nothing", {In(FlowInput::CloseButton)},
     In(FlowInput::Cancel), {}, 0, false},
    {"the close sequence runs once: finish twice closes once",
     {In(FlowInput::Continue), Found(0), In(FlowInput::WorkerDone), In(FlowInput::Finish)}, In(FlowInput::Finish), {},
     4, true},
    {"the close sequence runs once: SC_CLOSE after a close does nothing",
     {Survey(true), In(FlowInput::Continue), In(FlowInput::CloseButton)}, In(FlowInput::SystemClose), {}, 2, false},
    {"the close sequence runs once: Esc after a cancel does nothing", {In(FlowInput::Cancel)},
     In(FlowInput::Escape), {}, 0, false},
    {"the close sequence runs once: Esc after finish closes once",
     {In(FlowInput::Continue), Found(0), In(FlowInput::WorkerDone), In(FlowInput::Finish)}, In(FlowInput::Escape), {},
     4, true},

    // What the worker hands over when it removed nothing.
    {"a worker that removed nothing is explained and the wizard closes without deleting the program", kOnProgress,
     In(FlowInput::NothingRemoved), {kTellNothingRemoved, kClose}, 3, false},
    {"a worker that removed nothing after the questionnaire closes without deleting",
     kOnProgressAfterQuestionnaire, In(FlowInput::NothingRemoved), {kTellNothingRemoved, kClose}, 3, false},
    {"nothing removed never follows the finished page", kOnFinished, In(FlowInput::NothingRemoved), {}, 4, false},
    {"the close sequence runs once: finish after nothing was removed does nothing",
     {In(FlowInput::Continue), Found(0), In(FlowInput::NothingRemoved)}, In(FlowInput::Finish), {}, 3, false},

    // The programs in the way of the removal.
    {"programs in the way: their page is filled, then shown", kSearching, Found(2), {kShowPrograms, Page(kProgramsPage)},
     kProgramsPage, false},
    {"programs in the way after the questionnaire: their page is shown", kSearchingAfterQuestionnaire, Found(1),
     {kShowPrograms, Page(kProgramsPage)}, kProgramsPage, false},
    {"continue while the search runs does not search twice", kSearching, In(FlowInput::Continue), {}, 0, false},
    {"submit while the search runs does not search twice", kSearchingAfterQuestionnaire, Submit(0), {}, 2, false},
    {"cancel while the search runs reports the cancel, then closes", kSearching, In(FlowInput::Cancel),
     {kCancelled, kClose}, 0, false},
    {"a search that ends after a cancel starts nothing", {In(FlowInput::Continue), In(FlowInput::Cancel)}, Found(0), {},
     0, false},
    {"a search nobody asked for starts nothing", kOnFarewell, Found(0), {}, 0, false},
    {"a second hand-over of the search starts nothing", kOnProgress, Found(0), {}, 3, false},
    {"close them: they are closed politely off the window's thread", kOnPrograms, In(FlowInput::ClosePrograms),
     {kClosePrograms}, kProgramsPage, false},
    {"some did not end: they are listed again, each with a way to end it", kClosingPrograms, Closed(1),
     {kShowProgramsToEnd}, kProgramsPage, false},
    {"the choices do nothing while the programs are being closed", kClosingPrograms,
     In(FlowInput::GoOnWithPrograms), {}, kProgramsPage, false},
    {"close them twice while they are being closed closes once", kClosingPrograms, In(FlowInput::ClosePrograms), {},
     kProgramsPage, false},
    {"back does nothing while the programs are being closed", kClosingPrograms, In(FlowInput::Back), {},
     kProgramsPage, false},
    {"a program is never ended before a polite close of it failed", kOnPrograms, EndChoice(0), {}, kProgramsPage,
     false},
    {"ending the program the player chose, once its close failed", kOnProgramsNotClosed, EndChoice(0),
     {wizard::EndProgramCommand(0)}, kProgramsPage, false},
    {"one ended, one still running: the list is shown again", kEndingProgram, Ended(1), {kShowProgramsToEnd},
     kProgramsPage, false},
    {"no second ending while one is being ended", kEndingProgram, EndChoice(0), {}, kProgramsPage, false},
    {"a close hand-over nobody asked for changes nothing", kOnPrograms, Closed(0), {}, kProgramsPage, false},
    {"close them again after some did not end", kOnProgramsNotClosed, In(FlowInput::ClosePrograms), {kClosePrograms},
     kProgramsPage, false},
    {"back shows page 1 and reports nothing", kOnPrograms, In(FlowInput::Back), {Page(1)}, 1, false},
    {"back after the questionnaire shows page 1", kOnProgramsAfterQuestionnaire, In(FlowInput::Back), {Page(1)}, 1,
     false},
    {"back, then cancel reports the cancel as on page 1", kBackOnFarewell, In(FlowInput::Cancel),
     {kCancelled, kClose}, 1, false},
    {"back, then continue searches again", kBackOnFarewell, In(FlowInput::Continue), {kFind}, 1, false},
    {"back, then continue with a survey shows the questionnaire again",
     {Survey(true), In(FlowInput::Continue), Submit(0), Found(1), In(FlowInput::Back)}, In(FlowInput::Continue),
     {kBuild, Page(2)}, 2, false},
    {"back, then a program ending starts nothing", {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms),
     Closed(1), In(FlowInput::Back)}, EndChoice(0), {}, 1, false},
    {"a close that ends after the wizard closed starts nothing",
     {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms), In(FlowInput::CloseButton)}, Closed(0), {},
     kProgramsPage, false},
    {"the programs page's choices do nothing on page 1", kOnFarewell, In(FlowInput::GoOnWithPrograms), {}, 0, false},
};

// The flow ordered the command in an earlier answer and has already moved on, so the failure meets
// the later state. A worker that could not start is reported at step 3, and the step stays 3 while
// the wizard closes.
FlowEvent FailedCommand(CommandKind kind) { return wizard::CommandFailedEvent(kind); }
// A click can fail before or after the flow took it in, and both must end alike: a failed continue
// starts the uninstall from the untouched farewell page and also while the search runs. Once the
// worker runs it expects nothing, or a second worker would be started.
FlowEvent FailedInput(FlowInput input) { return wizard::InputFailedEvent(input); }

// What follows when the window could not carry out a command, or when the
// handling of a click threw part-way: the failure, the page at the time, what
// the flow orders instead.
const Row kFailureRows[] = {
    // Commands that failed.
    {"a questionnaire that cannot be built leads to the uninstall without it", {Survey(true), In(FlowInput::Continue)},
     FailedCommand(CommandKind::BuildQuestionnaire), {kStarted, Page(3), kStartWorker}, 3, false},
    {"a worker that cannot start is explained and the wizard closes", kOnProgress,
     FailedCommand(CommandKind::StartWorker), {kTellNotStarted, kClose}, 3, false},
    {"a worker that cannot start after the questionnaire closes without deleting", kOnProgressAfterQuestionnaire,
     FailedCommand(CommandKind::StartWorker), {kTellNotStarted, kClose}, 3, false},
    {"a worker that cannot start after the questionnaire failed to build closes without deleting",
     {Survey(true), In(FlowInput::Continue), FailedCommand(CommandKind::BuildQuestionnaire)},
     FailedCommand(CommandKind::StartWorker), {kTellNotStarted, kClose}, 3, false},
    {"a worker that cannot start after the answers were lost closes without deleting",
     {FailedInput(FlowInput::Continue)}, FailedCommand(CommandKind::StartWorker), {kTellNotStarted, kClose}, 3,
     false},
    {"a command that reports no failure changes nothing when named", kOnFarewell,
     FailedCommand(CommandKind::ShowPage), {}, 0, false},

    // The way on: the uninstall without the answers, unless it runs already.
    {"a failed continue starts the uninstall without answers", kOnFarewell, FailedInput(FlowInput::Continue),
     {kForget, kStarted, Page(3), kStartWorker}, 3, false},
    {"a failed continue with a survey skips the questionnaire", kOnFarewellWithSurvey,
     FailedInput(FlowInput::Continue), {kForget, kStarted, Page(3), kStartWorker}, 3, false},
    {"a failed submit starts the uninstall without answers", kOnQuestionnaire, FailedInput(FlowInput::Submit),
     {kForget, kStarted, Page(3), kStartWorker}, 3, false},
    {"a failed continue once the worker runs changes nothing", kOnProgress, FailedInput(FlowInput::Continue), {}, 3,
     false},
    {"a failed submit once the worker runs changes nothing", kOnProgressAfterQuestionnaire,
     FailedInput(FlowInput::Submit), {}, 3, false},

    // The ways out: taken again, as on the page at the time.
    {"a failed cancel on the farewell page reports the cancel, then closes", kOnFarewell,
     FailedInput(FlowInput::Cancel), {kCancelled, kClose}, 0, false},
    {"a failed cancel on the questionnaire reports the cancel, then closes", kOnQuestionnaire,
     FailedInput(FlowInput::Cancel), {kCancelled, kClose}, 2, false},
    {"a failed finish closes and deletes the program", kOnFinished, FailedInput(FlowInput::Finish),
     {kCloseAndDelete}, 4, true},
    {"a way out that failed after the close was ordered closes nothing twice", {In(FlowInput::CloseButton)},
     FailedInput(FlowInput::CloseButton), {}, 0, false},

    // The rest: not repeated.
    {"a failed minimise on the farewell page is not repeated", kOnFarewell, FailedInput(FlowInput::Minimise), {}, 0,
     false},
    {"a failed minimise while the uninstall runs is not repeated", kOnProgress, FailedInput(FlowInput::Minimise), {},
     3, false},
    {"a logo that failed to open is not opened again", kOnFarewell, FailedInput(FlowInput::OpenWebsite), {}, 0,
     false},
    {"a game link that failed to open is not opened again", kOnFinished, FailedInput(FlowInput::OpenGameLink), {}, 4,
     false},
    {"a folder link that failed to open is not opened again", kOnFinishedWithFilesLeft,
     FailedInput(FlowInput::OpenInstallFolder), {}, 4, false},

    // The programs in the way.
    {"a search that failed after a cancel starts nothing", {In(FlowInput::Continue), In(FlowInput::Cancel)},
     FailedCommand(CommandKind::FindPrograms), {}, 0, false},
    {"a failed continue while the search runs starts the uninstall without answers", kSearching,
     FailedInput(FlowInput::Continue), {kForget, kStarted, Page(3), kStartWorker}, 3, false},
    {"the search that ends after a failed continue starts nothing twice",
     {In(FlowInput::Continue), FailedInput(FlowInput::Continue)}, Found(0), {}, 3, false},
    {"a close that could not start lists the programs again, to choose again", kClosingPrograms,
     FailedCommand(CommandKind::ClosePrograms), {kShowPrograms}, kProgramsPage, false},
    {"an ending that could not start lists them again with their end choices", kEndingProgram,
     FailedCommand(CommandKind::EndProgram), {kShowProgramsToEnd}, kProgramsPage, false},
    {"a failed close choice lists the programs again", kClosingPrograms, FailedInput(FlowInput::ClosePrograms),
     {kShowPrograms}, kProgramsPage, false},
    {"the close that ends after a failed close choice starts nothing",
     {In(FlowInput::Continue), Found(2), In(FlowInput::ClosePrograms), FailedInput(FlowInput::ClosePrograms)},
     Closed(0), {}, kProgramsPage, false},
    {"a failed go-on once the worker runs changes nothing",
     {In(FlowInput::Continue), Found(2), In(FlowInput::GoOnWithPrograms)}, FailedInput(FlowInput::GoOnWithPrograms),
     {}, 3, false},
    {"a failed back is not repeated", kOnPrograms, FailedInput(FlowInput::Back), {}, kProgramsPage, false},
};

// The four ways to close the window, on every page and state: its close
// button, WM_CLOSE, SC_CLOSE and Esc. A way out whose handling failed is
// taken again, so each cell holds for the input and for its failure.
struct CloseRow {
    const char* page;
    std::vector<FlowEvent> before;
    // The step before the input, and also after it, except where the answer is to go back.
    int step;
    std::vector<Command> closeButton;
    // Holds the same expectation as the close button in every row below; it has its own column
    // because it is a separate input to the flow.
    std::vector<Command> closeMessage;
    // Ends the message loop with no report and no close command, even on the finished page. While
    // the uninstall runs it is ignored like the others.
    std::vector<Command> systemClose;
    // Parts from the close button in two places: on the questionnaire it reports the cancel, and
    // on the programs page it goes back, or does nothing while programs are being closed or ended.
    std::vector<Command> escape;
};

const std::vector<Command> kNothing = {};
// The report has to come first, because nothing is ordered any more after the close.
const std::vector<Command> kReportCancelThenClose = {kCancelled, kClose};
const std::vector<Command> kCloseWithoutReport = {kClose};
// The test also compares against this list to work out the expected self-delete flag, so another
// list that closes with self-delete would need the same treatment there.
const std::vector<Command> kCloseDeletingTheProgram = {kCloseAndDelete};
const std::vector<Command> kOnlyEndTheLoop = {kEndLoop};
// Serves as a marker as well: a cell that holds it expects step 1 afterwards instead of the row's
// own step.
const std::vector<Command> kBackToTheFarewellPage = {Page(1)};

// The two programs pages show that the flow remembers how the player got there: reached from the
// farewell page, the close button reports a cancel; reached through the questionnaire, it closes
// without one. A running search changes none of the answers of the page it was started from.
const CloseRow kCloseRows[] = {
    // {page, the inputs that lead there, its step,
    //  close button, WM_CLOSE, SC_CLOSE, Esc}
    {"the farewell page", kOnFarewell, 0,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kReportCancelThenClose},
    {"the farewell page while the search runs", kSearching, 0,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kReportCancelThenClose},
    {"the farewell page after back", kBackOnFarewell, 1,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kReportCancelThenClose},
    {"the questionnaire", kOnQuestionnaire, 2,
     kCloseWithoutReport,      kCloseWithoutReport,      kOnlyEndTheLoop,          kReportCancelThenClose},
    {"the questionnaire while the search runs", kSearchingAfterQuestionnaire, 2,
     kCloseWithoutReport,      kCloseWithoutReport,      kOnlyEndTheLoop,          kReportCancelThenClose},
    {"the programs page after the farewell page", kOnPrograms, kProgramsPage,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kBackToTheFarewellPage},
    {"the programs page after the questionnaire", kOnProgramsAfterQuestionnaire, kProgramsPage,
     kCloseWithoutReport,      kCloseWithoutReport,      kOnlyEndTheLoop,          kBackToTheFarewellPage},
    {"the programs page while they are being closed", kClosingPrograms, kProgramsPage,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kNothing},
    {"the programs page after some did not end", kOnProgramsNotClosed, kProgramsPage,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kBackToTheFarewellPage},
    {"the programs page while one is being ended", kEndingProgram, kProgramsPage,
     kReportCancelThenClose,   kReportCancelThenClose,   kOnlyEndTheLoop,          kNothing},
    {"the uninstall running", kOnProgress, 3,
     kNothing,                 kNothing,                 kNothing,                 kNothing},
    {"the uninstall running after the questionnaire", kOnProgressAfterQuestionnaire, 3,
     kNothing,                 kNothing,                 kNothing,                 kNothing},
    {"the finished page", kOnFinished, 4,
     kCloseDeletingTheProgram, kCloseDeletingTheProgram, kOnlyEndTheLoop,          kCloseDeletingTheProgram},
};

// What starts the uninstall, each reached from the farewell page (the
// inputs start with its continue) and once more through the questionnaire:
// from page 1 the start is reported before the worker starts, after the
// questionnaire once it runs.
struct StartRow {
    const char* behaviour;
    // Must begin with the farewell page's continue, because the run through the questionnaire
    // drops the first element and puts its own inputs there.
    std::vector<FlowEvent> before;
    FlowEvent input;
};

const std::vector<Command> kStartReportedFirst = {kStarted, Page(3), kStartWorker};
// The same three commands as above in another order, so these cases tell the two ways apart only
// because the vectors are compared in sequence.
const std::vector<Command> kWorkerStartedFirst = {Page(3), kStartWorker, kStarted};

// A search that could not start leads on like one that found nothing, so a failed search does not
// block the uninstall. Going on is allowed with programs still running, before a polite close as
// well as after one that left some.
const StartRow kStartRows[] = {
    {"nothing in the way", kSearching, Found(0)},
    {"a search that could not start", kSearching, FailedCommand(CommandKind::FindPrograms)},
    {"all closed", kClosingPrograms, Closed(0)},
    {"the last program ended", kEndingProgram, Ended(0)},
    {"go on without closing", kOnPrograms, In(FlowInput::GoOnWithPrograms)},
    {"go on without closing those that did not end", kOnProgramsNotClosed, In(FlowInput::GoOnWithPrograms)},
    {"a go-on whose handling failed before the flow had it", kOnPrograms, FailedInput(FlowInput::GoOnWithPrograms)},
};

// The same inputs with the questionnaire shown and submitted where page 1's
// continue was.
std::vector<FlowEvent> ThroughTheQuestionnaire(const std::vector<FlowEvent>& fromFarewell) {
    // For example, continue, Found(2), ClosePrograms becomes Survey(true), continue, Submit(0),
    // Found(2), ClosePrograms: the search is now started by the submit.
    std::vector<FlowEvent> through = {Survey(true), In(FlowInput::Continue), Submit(0)};
    // Skips the first element, so the list must not be empty; the test asserts that before it
    // calls this.
    through.insert(through.end(), fromFarewell.begin() + 1, fromFarewell.end());
    return through;
}

void ExpectFlow(const std::string& behaviour, const std::vector<FlowEvent>& before, const FlowEvent& input,
                const std::vector<Command>& commands, int stepAfter, bool selfDeleteAfter) {
    // Adds the case's name to every failure reported in this scope, which is the only way to tell
    // which table row failed.
    SCOPED_TRACE(behaviour);
    wizard::WizardFlow flow;
    // The answers to these inputs are dropped. A wrong turn on the way shows only in the final
    // commands, step or flag.
    for (const FlowEvent& event : before) flow.Handle(event);
    // Has to run before the two checks below, which read the state it leaves. As an EXPECT it does
    // not stop the case, so a wrong command list still shows the step and the flag.
    EXPECT_EQ(flow.Handle(input), commands);
    EXPECT_EQ(flow.Step(), stepAfter);
    EXPECT_EQ(flow.EndsWithSelfDelete(), selfDeleteAfter);
}

void ExpectRow(const Row& row) {
    ExpectFlow(row.behaviour, row.before, row.input, row.commands, row.stepAfter, row.selfDeleteAfter);
}

TEST(WizardFlow, EveryPageAndEveryInput) {
    // A row that fails does not end the loop, and since each row has its own flow, it cannot
    // disturb the rows after it.
    for (const Row& row : kRows) ExpectRow(row);
}

TEST(WizardFlow, WhatFollowsEveryFailure) {
    for (const Row& row : kFailureRows) ExpectRow(row);
}

TEST(WizardFlow, EveryWayToCloseOnEveryPage) {
    struct Cell {
        const char* name;
        FlowInput input;
        // A reference into the row, which belongs to a table that outlives the loop, so no list is
        // copied.
        const std::vector<Command>& commands;
    };
    for (const CloseRow& row : kCloseRows) {
        // Turns the row's four columns into pairs of input and expectation. With 13 rows this
        // gives 52 cells and, as each is run twice, 104 flows.
        const Cell cells[] = {{"close button", FlowInput::CloseButton, row.closeButton},
                              {"WM_CLOSE", FlowInput::CloseMessage, row.closeMessage},
                              {"SC_CLOSE", FlowInput::SystemClose, row.systemClose},
                              {"Esc", FlowInput::Escape, row.escape}};
        for (const Cell& cell : cells) {
            // Going back shows page 1; no way to close changes the page otherwise.
            const int stepAfter = cell.commands == kBackToTheFarewellPage ? 1 : row.step;
            // Derived from the expected commands and not from the page: SC_CLOSE on the finished
            // page only ends the loop, so false is expected there.
            const bool selfDeleteAfter = cell.commands == kCloseDeletingTheProgram;
            const std::string behaviour = std::string(cell.name) + " on " + row.page;
            ExpectFlow(behaviour, row.before, In(cell.input), cell.commands, stepAfter, selfDeleteAfter);
            // This flow gets the failure in place of the input, not after it. After it, the close
            // would already have been ordered and the answer would be empty.
            ExpectFlow("a failed " + behaviour, row.before, FailedInput(cell.input), cell.commands, stepAfter,
                       selfDeleteAfter);
        }
    }
}

TEST(WizardFlow, WhatStartsTheUninstallFromEitherPage) {
    for (const StartRow& row : kStartRows) {
        // These two fatal checks guard the step past the first element in ThroughTheQuestionnaire:
        // an empty list would be undefined behaviour, and a list with another first input would
        // silently lose it.
        ASSERT_FALSE(row.before.empty());
        ASSERT_EQ(row.before.front().input, FlowInput::Continue) << row.behaviour;
        const std::string behaviour = row.behaviour;
        // The flag is still false at step 3, because self-delete is decided only when the finished
        // page is closed.
        ExpectFlow(behaviour, row.before, row.input, kStartReportedFirst, 3, false);
        // Only the order of the report changes: for a search that found nothing, page 3 and the
        // worker now come before it. The step and the flag are expected to be the same.
        ExpectFlow(behaviour + " after the questionnaire", ThroughTheQuestionnaire(row.before), row.input,
                   kWorkerStartedFirst, 3, false);
    }
}

TEST(WizardFlow, StartsOnTheFarewellPageWithoutSelfDelete) {
    // Handles no event at all, so this pins down the state from which every other case starts. The
    // step is 0 although going back to the same page later gives 1.
    const wizard::WizardFlow flow;
    EXPECT_EQ(flow.Step(), 0);
    EXPECT_FALSE(flow.EndsWithSelfDelete());
}

}  // namespace
