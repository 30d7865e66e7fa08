#include "uninstall/survey_request.h"

#include <optional>
#include <string>

#include "net/data_send.h"
#include "net/http_request.h"
#include "uninstall/survey_reply.h"
#include "uninstall/uninstall_context.h"

namespace uninstall {

namespace {

// Runs on the data-send client's dispatcher thread, outside any object: the
// process's context is its only way to the hand-over. No exception may
// leave it.
void OnSurveyReply(void* response, void* /*body*/, void* /*tag*/) {
    try {
        CUninstallContext* context = UninstallContextInstance();
        if (context == nullptr || response == nullptr) return;
        const std::string reply = *static_cast<const std::string*>(response);
        context->Survey().Deliver(reply);
    } catch (...) {
    }
}

}  // namespace

void RequestSurvey(const UninstallConfig& config) {
    const std::optional<SurveyRequest> request =
        ComposeSurveyRequest(config.surveyUrl, config.gameId, config.surveyToken);
    if (!request) return;
    static const DataSendCallback callbacks[] = {&OnSurveyReply, nullptr};
    net::DataSendWithReplyLimit(request->body.c_str(), request->url.c_str(), callbacks, 0, 0, "", 0, "",
                                net::kReplyLimitBytes);  // a longer reply is no survey
}

}  // namespace uninstall
