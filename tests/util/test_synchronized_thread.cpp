// Synchronized<T>: the value reached only under its lock, from several threads at once. Run under
// ThreadSanitizer (label "thread"): an access that escapes the lock shows as a data race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "util/synchronized.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Two fields that must always change together: a torn read shows as a mismatch.
struct Pair {
    long a = 0;
    long b = 0;
};

TEST(Synchronized, WritersAndReadersNeverSeeAHalfDoneChange) {
    Synchronized<Pair> pair;
    constexpr int kWriters = 3;
    constexpr int kSteps = 20000;
    std::atomic<bool> done{false};
    std::atomic<long> torn{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&] {
            for (int i = 0; i < kSteps; ++i) {
                pair.Write([](Pair& p) {
                    ++p.a;
                    ++p.b;
                });
            }
        });
    }
    std::thread reader([&] {
        while (!done.load()) {
            pair.Read([&](const Pair& p) {
                if (p.a != p.b) {
                    ++torn;
                }
            });
            const auto held = pair.LockReadOnly();
            if (held->a != held->b) {
                ++torn;
            }
        }
    });
    for (std::thread& t : threads) {
        t.join();
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    const Pair end = pair.Get();
    EXPECT_EQ(end.a, long(kWriters) * kSteps) << "no increment lost";
    EXPECT_EQ(end.b, end.a);
}

// The snapshot exchange the preview makes once per frame: a writer swaps in whole immutable
// values while a reader copies the pointer; whatever the reader holds stays intact after the swap.
TEST(Synchronized, SwappedSnapshotsStayWholeForTheirHolders) {
    using Snapshot = std::shared_ptr<const std::vector<int>>;
    Synchronized<Snapshot> current(std::make_shared<const std::vector<int>>(64, 0));
    std::atomic<bool> done{false};
    std::atomic<long> broken{0};
    std::thread reader([&] {
        while (!done.load()) {
            const Snapshot held = current.Get();
            for (int v : *held) {
                if (v != held->front()) {
                    ++broken;
                }
            }
        }
    });
    for (int i = 1; i <= 5000; ++i) {
        current.Set(std::make_shared<const std::vector<int>>(64, i));
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(current.Get()->back(), 5000);
}

// Read and Write give back what the function returns; Lock holds the lock for a condition
// variable, which wakes when a Write on another thread makes its condition true.
TEST(Synchronized, ReturnsResultsAndWaitsWithItsLock) {
    Synchronized<std::string> text(std::in_place, "abc");
    EXPECT_EQ(text.Read([](const std::string& s) { return s.size(); }), 3u);
    EXPECT_EQ(text.Write([](std::string& s) {
        s += "d";
        return s;
    }),
              "abcd");

    Synchronized<bool> ready{false};
    std::condition_variable_any changed;
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        ready.Write([](bool& r) { r = true; });
        changed.notify_all();
    });
    bool seen = false;
    {
        auto locked = ready.Lock();
        seen = changed.wait_for(locked.lock(), 20s, [&] { return *locked; });
    }
    setter.join();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace quorvel
