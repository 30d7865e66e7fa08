// A survey listener that records every outcome it is told, for the tests of
// the survey's hand-over and request. Told on whichever thread delivers; the
// test reads `calls` after the outcomes it waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "uninstall/engine_interfaces.h"

namespace uninstall_test {

class RecordingListener : public uninstall::ISurveyListener {
public:
    void OnSurveyArrived(const SurveyInfo& survey) override { Record(&survey); }
    void OnNoSurvey() override { Record(nullptr); }
    // Waits until `count` outcomes were told; false after timeoutMs.
    bool WaitForOutcomes(size_t count, unsigned timeoutMs) {
        std::unique_lock<std::mutex> hold(lock_);
        return told_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return calls.size() >= count; });
    }
    // Every outcome in order: the survey handed over, or nullptr for a reply
    // that was no survey.
    std::vector<const SurveyInfo*> calls;

private:
    void Record(const SurveyInfo* survey) {
        const std::lock_guard<std::mutex> hold(lock_);
        calls.push_back(survey);
        told_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable told_;
};

}  // namespace uninstall_test
