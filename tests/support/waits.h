#pragma once
// Waiting in tests for something that happens on another thread: poll a condition until it holds
// or a generous limit (a loaded 2-core machine under a sanitizer) has passed.

#include <chrono>
#include <thread>

namespace quorvel::test {

// Polls pred every `poll` until it holds (true) or `limit` has passed (false).
template <typename Pred>
bool WaitFor(Pred&& pred, std::chrono::milliseconds limit = std::chrono::seconds(10),
             std::chrono::milliseconds poll = std::chrono::milliseconds(2)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(poll);
    }
    return true;
}

} // namespace quorvel::test
