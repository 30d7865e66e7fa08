#include "wizard/wizard_flow.h"

#include "wizard/close_request.h"

namespace wizard {

bool operator==(const Command& a, const Command& b) {
    return a.kind == b.kind && a.page == b.page && a.report == b.report && a.selfDelete == b.selfDelete &&
           a.link == b.link && a.filesLeft == b.filesLeft;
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
    if (order == StartReport::BeforeWorker) commands.push_back(ReportCommand(ReportKind::Started));
    ShowPage(commands, 3);
    // A worker that runs already is not started twice.
    if (!workerStarted_) {
        commands.push_back(Command{CommandKind::StartWorker});
        workerStarted_ = true;
    }
    if (order == StartReport::AfterWorker) commands.push_back(ReportCommand(ReportKind::Started));
}

void WizardFlow::Close(std::vector<Command>& commands) {
    if (closing_) return;
    closing_ = true;
    selfDelete_ = step_ == 4 ? SelfDelete::Yes : SelfDelete::No;
    commands.push_back(CloseCommand(selfDelete_));
}

std::vector<Command> WizardFlow::CloseRequest(FlowInput source) {
    std::vector<Command> commands;
    if (closing_) return commands;
    switch (ActionForClose(step_, SourceOf(source))) {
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
    return commands;
}

std::vector<Command> WizardFlow::Handle(const FlowEvent& event) {
    std::vector<Command> commands;
    switch (event.input) {
    case FlowInput::Continue:
        // Only a survey copy present at this moment leads to page 2.
        if (surveyHasQuestions_) {
            commands.push_back(Command{CommandKind::BuildQuestionnaire});
            ShowPage(commands, 2);
        } else {
            BeginUninstall(commands, StartReport::BeforeWorker);
        }
        break;
    case FlowInput::Submit:
        if (event.otherReasonLength > kOtherReasonLimit) {
            commands.push_back(Command{CommandKind::WarnFreeText});
        } else {
            BeginUninstall(commands, StartReport::AfterWorker);
        }
        break;
    case FlowInput::Cancel:
        if (closing_) break;
        commands.push_back(ReportCommand(ReportKind::Cancelled));
        Close(commands);
        break;
    case FlowInput::CloseButton:
    case FlowInput::CloseMessage:
    case FlowInput::SystemClose:
        return CloseRequest(event.input);
    case FlowInput::Finish:
        Close(commands);
        break;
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
    case FlowInput::Escape:
        // What the page's own way out does: cancel on pages 1 and 2, finish
        // on page 4; the uninstall itself cannot be cancelled.
        if (step_ == 3) break;
        return Handle({step_ == 4 ? FlowInput::Finish : FlowInput::Cancel});
    case FlowInput::Failed:
        return event.failedCommand ? AfterFailedCommand(*event.failedCommand) : AfterFailedInput(event.failedInput);
    }
    return commands;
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
