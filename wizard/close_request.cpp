#include "wizard/close_request.h"

namespace wizard {

CloseAction ActionForClose(int step, CloseSource source) {
    if (step == 3) return CloseAction::Ignore;
    if (source == CloseSource::SystemCommand) return CloseAction::QuitAtOnce;
    if (step == 0 || step == 1) return CloseAction::ReportCancelAndClose;
    return CloseAction::CloseWizard;
}

}  // namespace wizard
