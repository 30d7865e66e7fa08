// The context's survey request and the hand-over of the reply to its listener.
#include <windows.h>

#include <string>

#include "net/data_send.h"
#include "net/http_request.h"
#include "uninstall/survey_reply.h"
#include "uninstall/uninstall_context.h"

namespace {

// Runs on the data-send client's dispatcher thread; no exception may leave it.
void OnSurveyReply(void* response, void* /*body*/, void* /*tag*/) {
    try {
        CUninstallContext* context = UninstallContextInstance();
        if (context == nullptr || response == nullptr) return;
        const std::string reply = *static_cast<const std::string*>(response);
        context->ParseSurvey(reply);
    } catch (...) {
    }
}

}  // namespace

void CUninstallContext::RequestSurvey() {
    const std::optional<uninstall::SurveyRequest> request =
        uninstall::ComposeSurveyRequest(config_->surveyUrl, config_->gameId, config_->surveyToken);
    if (!request) return;
    static const DataSendCallback callbacks[] = {&OnSurveyReply, nullptr};
    net::DataSendWithReplyLimit(request->body.c_str(), request->url.c_str(), callbacks, 0, 0, "", 0, "",
                                net::kReplyLimitBytes);  // a longer reply is no survey
}

void CUninstallContext::ParseSurvey(const std::string& reply) {
    // One survey per run: once the window may read the record, nothing
    // writes it again.
    if (SurveyArrived()) return;
    std::optional<SurveyInfo> survey = uninstall::ParseSurveyReply(reply);
    if (!survey) {
        if (surveyListener_ != nullptr) surveyListener_->OnNoSurvey();
        return;
    }
    survey_ = std::move(*survey);
    surveyArrived_.store(true, std::memory_order_release);
    // The listener hands the record to its own thread; nothing writes it
    // afterwards.
    if (surveyListener_ != nullptr) surveyListener_->OnSurveyArrived(survey_);
}
