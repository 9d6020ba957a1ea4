#include "util/detached_threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

// How long the end of the process waits for threads still running: a closed reader ends within
// a few milliseconds; one stuck in a system call must not hold the exit for long.
constexpr std::chrono::milliseconds kExitWait{3000};

struct Registry {
    struct Entry {
        std::thread thread;
        std::shared_ptr<bool> ended; // under mutex
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Entry> threads;

    // Joins the threads whose bodies have returned (joining waits for their thread-local
    // clean-up too). Called with the mutex held; an ended thread no longer takes it.
    void JoinEnded() {
        auto ended = std::partition(threads.begin(), threads.end(),
                                    [](const Entry& entry) { return !*entry.ended; });
        for (auto it = ended; it != threads.end(); ++it) {
            it->thread.join();
        }
        threads.erase(ended, threads.end());
    }
};

// Never destroyed: a thread that outlives the wait at exit still finds its registry.
Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

struct WaitAtExit {
    ~WaitAtExit() {
        if (!WaitForDetachedThreads(kExitWait)) {
            // Left running; detach them so that no std::thread is destroyed joinable.
            Registry& registry = TheRegistry();
            const std::lock_guard lock(registry.mutex);
            for (Registry::Entry& entry : registry.threads) {
                entry.thread.detach();
            }
            registry.threads.clear();
        }
    }
};

} // namespace

void StartDetachedThread(std::function<void()> body) {
    // Constructed on the first thread, so destroyed before the libraries the threads use.
    static WaitAtExit waitAtExit;
    Registry& registry = TheRegistry();
    auto ended = std::make_shared<bool>(false);
    const std::lock_guard lock(registry.mutex);
    registry.JoinEnded();
    registry.threads.push_back({std::thread([&registry, ended, body = std::move(body)] {
                                    body();
                                    const std::lock_guard done(registry.mutex);
                                    *ended = true;
                                    registry.changed.notify_all();
                                }),
                                ended});
}

bool WaitForDetachedThreads(std::chrono::milliseconds timeout) {
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    const bool allEnded = registry.changed.wait_for(lock, timeout, [&] {
        return std::all_of(registry.threads.begin(), registry.threads.end(),
                           [](const Registry::Entry& entry) { return *entry.ended; });
    });
    registry.JoinEnded();
    return allEnded;
}

} // namespace quorvel
