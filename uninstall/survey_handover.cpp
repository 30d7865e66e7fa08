#include "uninstall/survey_handover.h"

#include <optional>
#include <utility>

#include "uninstall/survey_reply.h"

namespace uninstall {

void SurveyHandover::Deliver(const std::string& reply) {
    // One survey per run: once others may read the record, nothing writes it.
    if (Arrived()) return;
    std::optional<SurveyInfo> survey = ParseSurveyReply(reply);
    if (!survey) {
        if (listener_ != nullptr) listener_->OnNoSurvey();
        return;
    }
    record_ = std::move(*survey);
    arrived_.store(true, std::memory_order_release);
    if (listener_ != nullptr) listener_->OnSurveyArrived(record_);
}

}  // namespace uninstall
