#include "machine/parallel_work.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace machine {

void RunTogether(const std::vector<std::function<void()>>& work) {
    if (work.empty()) return;
    std::mutex lock;
    std::exception_ptr failure;  // the first one met, under `lock`
    const auto guarded = [&](const std::function<void()>& piece) {
        try {
            piece();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failure) failure = std::current_exception();
        }
    };
    // Each thread ends before this function returns: it reads `work`, `lock`
    // and `failure` from this frame.
    std::vector<std::thread> threads;
    std::vector<const std::function<void()>*> left;
    for (size_t i = 0; i + 1 < work.size(); ++i) {
        try {
            threads.emplace_back(guarded, std::cref(work[i]));
        } catch (const std::system_error&) {
            left.push_back(&work[i]);
        }
    }
    guarded(work.back());
    for (const std::function<void()>* piece : left) guarded(*piece);
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace machine
