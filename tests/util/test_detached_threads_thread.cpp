// Threads nobody joins: the end of the process waits for them, so that none runs while the
// libraries it uses are torn down. Run under ThreadSanitizer (label "thread").

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "util/detached_threads.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

TEST(DetachedThreads, WaitingEndsWhenTheLastThreadHasEnded) {
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) {
        StartDetachedThread([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return go; });
            ++ran;
        });
    }
    EXPECT_FALSE(WaitForDetachedThreads(20ms)); // all three still held
    {
        const std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    EXPECT_TRUE(WaitForDetachedThreads(10s));
    EXPECT_EQ(ran.load(), 3);
}

// The process exits while a thread is still at work: the work is finished before it ends.
TEST(DetachedThreadsDeathTest, TheProcessEndsAfterItsThreads) {
    // The child is this test run again (systems without fork), so it takes the parent's file.
    constexpr const char* kFileVariable = "QUORVEL_TEST_DETACHED_FILE";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray inherited = qgetenv(kFileVariable);
    const QString path = inherited.isEmpty() ? dir.filePath(QStringLiteral("written"))
                                             : QString::fromLocal8Bit(inherited);
    qputenv(kFileVariable, path.toLocal8Bit());
    EXPECT_EXIT(
        {
            StartDetachedThread([path] {
                std::this_thread::sleep_for(300ms);
                QFile file(path);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write("done");
                }
            });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    qunsetenv(kFileVariable);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
} // namespace quorvel
