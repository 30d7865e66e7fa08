// The survey request: one GET to the survey server through the data-send
// client. Its reply reaches the survey hand-over of the process's context
// (see SurveyHandover for who owns the survey when).
#pragma once

#include "uninstall/uninstall_config.h"

namespace uninstall {

// Queues the request and returns at once; the reply is handed over later on
// the data-send client's dispatcher thread. Does nothing without a game id
// or token, or when the request would not fit its buffers.
void RequestSurvey(const UninstallConfig& config);

}  // namespace uninstall
