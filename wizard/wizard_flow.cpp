#include "wizard/wizard_flow.h"

#include "wizard/close_request.h"

namespace wizard {

bool operator==(const Command& a, const Command& b) {
    return a.kind == b.kind && a.page == b.page && a.report == b.report && a.selfDelete == b.selfDelete &&
           a.link == b.link && a.filesLeft == b.filesLeft && a.endChoices == b.endChoices && a.program == b.program;
}

namespace {

CloseSource SourceOf(FlowInput input) {
    switch (input) {
    case FlowInput::CloseMessage:
        return CloseSource::CloseMessage;
    case FlowInput::SystemClose:
        return CloseSource::SystemCommand;
    default:
        return CloseSource::CloseButton;
    }
}

}  // namespace

FlowEvent CommandFailedEvent(CommandKind command) {
    FlowEvent failed{FlowInput::Failed};
    failed.failedCommand = command;
    return failed;
}

FlowEvent InputFailedEvent(FlowInput input) {
    FlowEvent failed{FlowInput::Failed};
    failed.failedInput = input;
    return failed;
}

void WizardFlow::ShowPage(std::vector<Command>& commands, int page) {
    commands.push_back(ShowPageCommand(page));
    step_ = page;
}

void WizardFlow::BeginUninstall(std::vector<Command>& commands, StartReport order) {
    // A search or close still under way is of no account any more.
    task_ = ProgramsTask::None;
    if (order == StartReport::BeforeWorker) commands.push_back(ReportCommand(ReportKind::Started));
    ShowPage(commands, 3);
    // A worker that runs already is not started twice.
    if (!workerStarted_) {
        commands.push_back(Command{CommandKind::StartWorker});
        workerStarted_ = true;
    }
    if (order == StartReport::AfterWorker) commands.push_back(ReportCommand(ReportKind::Started));
}

// The close counts as ordered only once its command is in the list: when
// adding it fails, a later way out orders it again.
void WizardFlow::Close(std::vector<Command>& commands) {
    if (closing_) return;
    const SelfDelete selfDelete = step_ == 4 ? SelfDelete::Yes : SelfDelete::No;
    commands.push_back(CloseCommand(selfDelete));
    selfDelete_ = selfDelete;
    closing_ = true;
}

void WizardFlow::FindPrograms(std::vector<Command>& commands, StartReport order) {
    startOrder_ = order;
    task_ = ProgramsTask::Search;
    commands.push_back(Command{CommandKind::FindPrograms});
}

void WizardFlow::AfterProgramsTask(std::vector<Command>& commands, std::size_t programsLeft, EndChoices endChoices) {
    task_ = ProgramsTask::None;
    if (programsLeft == 0) {
        BeginUninstall(commands, startOrder_);
        return;
    }
    endChoices_ = endChoices;
    commands.push_back(ShowProgramsCommand(endChoices));
    if (step_ != kProgramsPage) {
        returnStep_ = step_;
        ShowPage(commands, kProgramsPage);
    }
}

// The choices of the page of programs in the way; none acts while the
// programs are being closed or ended, nor once the wizard closes.
void WizardFlow::ProgramsChoice(std::vector<Command>& commands, const FlowEvent& event) {
    if (step_ != kProgramsPage || task_ != ProgramsTask::None || closing_) return;
    switch (event.input) {
    case FlowInput::ClosePrograms:
        task_ = ProgramsTask::Close;
        commands.push_back(Command{CommandKind::ClosePrograms});
        break;
    case FlowInput::GoOnWithPrograms:
        BeginUninstall(commands, startOrder_);
        break;
    case FlowInput::Back:
        endChoices_ = EndChoices::No;
        ShowPage(commands, 1);
        break;
    case FlowInput::EndProgram:
        // Only a program the player chose, and only once closing it failed.
        if (endChoices_ != EndChoices::Yes) break;
        task_ = ProgramsTask::End;
        commands.push_back(EndProgramCommand(event.program));
        break;
    default:
        break;
    }
}

void WizardFlow::CloseRequest(std::vector<Command>& commands, FlowInput source) {
    if (closing_) return;
    // The programs page stands between its page and the uninstall: a close
    // there does what it does on the page it came from.
    const int closeStep = step_ == kProgramsPage ? returnStep_ : step_;
    switch (ActionForClose(closeStep, SourceOf(source))) {
    case CloseAction::Ignore:
        break;
    case CloseAction::QuitAtOnce:
        commands.push_back(Command{CommandKind::EndLoop});
        break;
    case CloseAction::ReportCancelAndClose:
        commands.push_back(ReportCommand(ReportKind::Cancelled));
        Close(commands);
        break;
    case CloseAction::CloseWizard:
        Close(commands);
        break;
    }
}

std::vector<Command> WizardFlow::Handle(const FlowEvent& event) {
    std::vector<Command> commands;
    switch (event.input) {
    case FlowInput::Continue:
    case FlowInput::Submit:
        WayOn(commands, event);
        break;
    case FlowInput::ProgramsFound:
    case FlowInput::ProgramsClosed:
    case FlowInput::ProgramEnded:
        ProgramsTaskEnded(commands, event);
        break;
    case FlowInput::ClosePrograms:
    case FlowInput::GoOnWithPrograms:
    case FlowInput::Back:
    case FlowInput::EndProgram:
        ProgramsChoice(commands, event);
        break;
    case FlowInput::Cancel:
    case FlowInput::CloseButton:
    case FlowInput::CloseMessage:
    case FlowInput::SystemClose:
    case FlowInput::Finish:
    case FlowInput::Escape:
        WayOut(commands, event.input);
        break;
    case FlowInput::SurveyArrived:
    case FlowInput::WorkerDone:
    case FlowInput::NothingRemoved:
        Handover(commands, event);
        break;
    case FlowInput::Minimise:
    case FlowInput::OpenWebsite:
    case FlowInput::OpenGameLink:
    case FlowInput::OpenInstallFolder:
        WindowAction(commands, event);
        break;
    case FlowInput::Failed:
        return event.failedCommand ? AfterFailedCommand(*event.failedCommand) : AfterFailedInput(event.failedInput);
    }
    return commands;
}

// The continue button of page 1 and the submit of page 2: the questionnaire
// when there is one to fill, else the search before the uninstall.
void WizardFlow::WayOn(std::vector<Command>& commands, const FlowEvent& event) {
    // A search under way is not started again.
    if (task_ != ProgramsTask::None || closing_) return;
    if (event.input == FlowInput::Submit) {
        if (event.otherReasonLength > kOtherReasonLimit) {
            commands.push_back(Command{CommandKind::WarnFreeText});
        } else {
            FindPrograms(commands, StartReport::AfterWorker);
        }
        return;
    }
    // Only a survey copy present at this moment leads to page 2.
    if (surveyHasQuestions_) {
        commands.push_back(Command{CommandKind::BuildQuestionnaire});
        ShowPage(commands, 2);
    } else {
        FindPrograms(commands, StartReport::BeforeWorker);
    }
}

// The news of the task under way; the news of one that is no longer awaited
// does nothing.
void WizardFlow::ProgramsTaskEnded(std::vector<Command>& commands, const FlowEvent& event) {
    if (closing_) return;
    switch (event.input) {
    case FlowInput::ProgramsFound:
        if (task_ == ProgramsTask::Search) AfterProgramsTask(commands, event.programs, EndChoices::No);
        break;
    case FlowInput::ProgramsClosed:
        // Those that did not end are listed again, each with a way to end it.
        if (task_ == ProgramsTask::Close) AfterProgramsTask(commands, event.programs, EndChoices::Yes);
        break;
    case FlowInput::ProgramEnded:
        if (task_ == ProgramsTask::End) AfterProgramsTask(commands, event.programs, EndChoices::Yes);
        break;
    default:
        break;
    }
}

void WizardFlow::WayOut(std::vector<Command>& commands, FlowInput input) {
    switch (input) {
    case FlowInput::Cancel:
        if (closing_) break;
        commands.push_back(ReportCommand(ReportKind::Cancelled));
        Close(commands);
        break;
    case FlowInput::Finish:
        Close(commands);
        break;
    case FlowInput::Escape:
        // What the page's own way out does: cancel on pages 1 and 2, back on
        // the page of programs in the way, finish on page 4; the uninstall
        // itself cannot be cancelled.
        if (step_ == 3) break;
        if (step_ == kProgramsPage) {
            ProgramsChoice(commands, FlowEvent{FlowInput::Back});
        } else {
            WayOut(commands, step_ == 4 ? FlowInput::Finish : FlowInput::Cancel);
        }
        break;
    default:
        CloseRequest(commands, input);
        break;
    }
}

void WizardFlow::Handover(std::vector<Command>& commands, const FlowEvent& event) {
    switch (event.input) {
    case FlowInput::SurveyArrived:
        // Taken on every page; a survey that comes after the continue button
        // is stored and has no effect.
        surveyHasQuestions_ = event.surveyHasQuestions;
        break;
    case FlowInput::WorkerDone:
        // The line first: page 4 appears whole.
        if (event.filesLeft > 0) {
            filesLeft_ = event.filesLeft;
            commands.push_back(ShowFilesLeftCommand(filesLeft_));
        }
        ShowPage(commands, 4);
        break;
    case FlowInput::NothingRemoved:
        // Page 4 would say the game is gone: say what happened and end,
        // keeping the executable (the game is still installed).
        if (step_ != 3) break;
        commands.push_back(Command{CommandKind::TellNothingRemoved});
        Close(commands);
        break;
    default:
        break;
    }
}

void WizardFlow::WindowAction(std::vector<Command>& commands, const FlowEvent& event) {
    switch (event.input) {
    case FlowInput::Minimise:
        commands.push_back(Command{CommandKind::Minimise});
        break;
    case FlowInput::OpenWebsite:
        commands.push_back(OpenAddressCommand(0));
        break;
    case FlowInput::OpenGameLink:
        commands.push_back(OpenAddressCommand(event.link));
        break;
    case FlowInput::OpenInstallFolder:
        // The link is there only on page 4, and only when files were left.
        if (step_ == 4 && filesLeft_ > 0) commands.push_back(Command{CommandKind::OpenInstallFolder});
        break;
    default:
        break;
    }
}

std::vector<Command> WizardFlow::AfterFailedCommand(CommandKind failed) {
    std::vector<Command> commands;
    switch (failed) {
    case CommandKind::BuildQuestionnaire:
        // The answers are optional, the uninstall is not.
        BeginUninstall(commands, StartReport::BeforeWorker);
        break;
    case CommandKind::StartWorker:
        // Nothing has been removed (the worker removes everything and never
        // ran): say so and end rather than wait on page 3 forever.
        workerStarted_ = false;
        commands.push_back(Command{CommandKind::TellNotStarted});
        Close(commands);
        break;
    case CommandKind::FindPrograms:
        // Without a search nothing is known to be in the way: the uninstall
        // goes on as it would have, and the walk reports what it cannot remove.
        if (task_ == ProgramsTask::Search && !closing_) AfterProgramsTask(commands, 0, EndChoices::No);
        break;
    case CommandKind::ClosePrograms:
    case CommandKind::EndProgram:
        // Nothing was closed or ended: the same list, to choose again.
        if (task_ == ProgramsTask::None || closing_) break;
        task_ = ProgramsTask::None;
        commands.push_back(ShowProgramsCommand(endChoices_));
        break;
    default:
        break;  // no other command reports a failure
    }
    return commands;
}

// An input whose handling failed still does what the user asked for where
// that can be done: the way on leads to the uninstall without the answers,
// which are optional, and every way out is taken again. A minimise or a link
// that did not happen stays without effect.
std::vector<Command> WizardFlow::AfterFailedInput(FlowInput failed) {
    std::vector<Command> commands;
    switch (failed) {
    case FlowInput::Continue:
    case FlowInput::Submit:
        // Once the worker runs, at most an event was lost.
        if (workerStarted_) break;
        commands.push_back(Command{CommandKind::ForgetAnswers});
        BeginUninstall(commands, StartReport::BeforeWorker);
        break;
    case FlowInput::GoOnWithPrograms:
        if (!workerStarted_) BeginUninstall(commands, startOrder_);
        break;
    case FlowInput::ClosePrograms:
    case FlowInput::EndProgram:
        // Whether or not its thread started, the player may choose again; a
        // late outcome of it is ignored.
        return AfterFailedCommand(CommandKind::ClosePrograms);
    case FlowInput::Cancel:
    case FlowInput::CloseButton:
    case FlowInput::CloseMessage:
    case FlowInput::SystemClose:
    case FlowInput::Finish:
    case FlowInput::Escape:
        return Handle({failed});
    default:
        break;
    }
    return commands;
}

}  // namespace wizard
