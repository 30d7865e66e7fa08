// The questionnaire on its way from the survey server to page 2 and to the
// finish event. The context holds the one hand-over of the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "uninstall/engine_interfaces.h"
#include "uninstall/survey_info.h"

namespace uninstall {

// Carries the survey record (SurveyInfo) across three threads. Who owns the
// record when:
//   1. Until a usable survey arrives, the data-send client's dispatcher
//      thread alone: the survey reply callback runs there (one reply at a
//      time) and Deliver fills the record. Nobody else reads it yet; the
//      window's thread and the worker see Arrived() false.
//   2. Deliver then publishes it: `arrived_` is stored with release
//      ordering, read with acquire ordering by Arrived() and SurveyId().
//      From then on the record is read-only for everyone and nothing writes
//      it again (a later reply is ignored), so readers take no lock.
//   3. The listener (the window) posts kSurveyReadyMessage with the record's
//      address; on its own thread the window checks the address and
//      Arrived(), copies the record, and builds page 2 from its copy only.
//   4. The uninstall worker reads the survey id for the finish event through
//      SurveyId(): 0 while no survey has arrived.
// The listener is set on the window's thread before the request is queued
// (the data-send queue's lock hands it to the dispatcher) and never changed.
class SurveyHandover {
public:
    SurveyHandover() = default;
    SurveyHandover(const SurveyHandover&) = delete;
    SurveyHandover& operator=(const SurveyHandover&) = delete;

    // Who is told of each reply's outcome; set before the survey request.
    void SetListener(ISurveyListener* listener) { listener_ = listener; }

    // The dispatcher thread, one reply at a time: reads `reply` into the
    // record and tells the listener. Only the first usable survey is kept;
    // a reply that is no survey tells the listener so and changes nothing.
    void Deliver(const std::string& reply);

    bool Arrived() const { return arrived_.load(std::memory_order_acquire); }
    // The record. Its address may be taken at any time (the survey-ready
    // message carries it); its contents are read only once Arrived().
    const SurveyInfo& Record() const { return record_; }
    // The survey id the finish event carries: the arrived survey's, else 0.
    int32_t SurveyId() const { return Arrived() ? record_.surveyId : 0; }

private:
    SurveyInfo record_;  // surveyActive, surveyId, surveyQuestions
    std::atomic<bool> arrived_{false};
    ISurveyListener* listener_ = nullptr;
};

}  // namespace uninstall
