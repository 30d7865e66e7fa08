// Pieces of one search done at the same time, each on a thread of its own
// (the last on the calling thread), all ended before the caller goes on.
#pragma once

#include <functional>
#include <vector>

namespace machine {

// Runs every piece of `work` at once and returns when all have ended. A
// piece that cannot get a thread of its own runs on the calling thread after
// the last. The first exception a piece meets is thrown again here, after
// every piece has ended.
void RunTogether(const std::vector<std::function<void()>>& work);

}  // namespace machine
