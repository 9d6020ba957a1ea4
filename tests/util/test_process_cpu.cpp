// The process's processor time and the meter the statistics line shows.

#include <gtest/gtest.h>

#include "util/process_cpu.h"

using namespace quorvel;
using namespace std::chrono_literals;

TEST(ProcessCpu, TimeAdvancesWithWorkAndTheMeterGivesAShareOnlyFromTheSecondSample) {
    CpuMeter meter;
    EXPECT_FALSE(meter.Sample().has_value());

    const std::optional<std::chrono::nanoseconds> before = ProcessCpuTime();
    ASSERT_TRUE(before.has_value());
    // Work until the system has counted some of it (the count's grain is coarse on Windows).
    volatile unsigned long long sink = 0;
    std::optional<std::chrono::nanoseconds> after = before;
    for (int round = 0; round < 10000 && after && *after - *before < 20ms; ++round) {
        for (int i = 0; i < 100000; ++i) {
            sink = sink + static_cast<unsigned long long>(i);
        }
        after = ProcessCpuTime();
    }
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(*after - *before, 20ms);

    const std::optional<double> share = meter.Sample();
    ASSERT_TRUE(share.has_value());
    EXPECT_GT(*share, 0.0);
}
