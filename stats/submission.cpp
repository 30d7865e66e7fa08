/*
 * Runs the steps of one submission in order and stops at the first that fails, returning that
 * step's result.
 */
#include "stats/submission.h"

#include "stats/result_codes.h"
#include "stats/server_post.h"

namespace stats {

int SubmitToServers(const std::wstring& serverListPath, HardwareReading& hardware, const Submission& submission) {
    const SubmitSection config = ReadSubmitSection(serverListPath, submission.section);
    if (submission.info && !AllKeywordsOccurIn(config.inputKeywords, *submission.info)) {
        return submission.inputMissing;
    }
    const int read = submission.readFacts(hardware.connection());
    // Given back before the body is built and posted, so other submissions do not wait for this
    // one's servers.
    hardware.FactsRead();
    if (read != kDone) return read;

    const std::optional<std::string> body = submission.buildBody(config);
    if (!body) return submission.submitMissing;
    return PostToServers(config.urls, *body);
}

}  // namespace stats
