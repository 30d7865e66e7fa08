#include "wizard/close_request.h"

#include <gtest/gtest.h>

namespace {

using wizard::ActionForClose;
using wizard::CloseAction;
using wizard::CloseSource;

TEST(ActionForClose, EveryPageAndEverySource) {
    struct Case {
        int step;
        CloseSource source;
        CloseAction action;
    } cases[] = {
        // Farewell page: a close is a cancel, reported before the close.
        {0, CloseSource::CloseButton, CloseAction::ReportCancelAndClose},
        {0, CloseSource::CloseMessage, CloseAction::ReportCancelAndClose},
        {0, CloseSource::SystemCommand, CloseAction::QuitAtOnce},
        {1, CloseSource::CloseButton, CloseAction::ReportCancelAndClose},
        {1, CloseSource::CloseMessage, CloseAction::ReportCancelAndClose},
        {1, CloseSource::SystemCommand, CloseAction::QuitAtOnce},
        // Questionnaire: closes without a report.
        {2, CloseSource::CloseButton, CloseAction::CloseWizard},
        {2, CloseSource::CloseMessage, CloseAction::CloseWizard},
        {2, CloseSource::SystemCommand, CloseAction::QuitAtOnce},
        // The uninstall is running: nothing closes the wizard.
        {3, CloseSource::CloseButton, CloseAction::Ignore},
        {3, CloseSource::CloseMessage, CloseAction::Ignore},
        {3, CloseSource::SystemCommand, CloseAction::Ignore},
        // Finished: the close sequence, which deletes the program.
        {4, CloseSource::CloseButton, CloseAction::CloseWizard},
        {4, CloseSource::CloseMessage, CloseAction::CloseWizard},
        {4, CloseSource::SystemCommand, CloseAction::QuitAtOnce},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionForClose(c.step, c.source), c.action)
            << "step " << c.step << ", source " << static_cast<int>(c.source);
    }
}

}  // namespace
