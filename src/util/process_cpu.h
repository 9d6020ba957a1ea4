#pragma once
// The processor time the whole process has used (all its threads, user and system), and a meter
// that turns two readings into a share of one core.

#include <chrono>
#include <optional>

namespace quorvel {

// Since the process started; empty when the system cannot say.
std::optional<std::chrono::nanoseconds> ProcessCpuTime();

// Percent of one core used between two calls of Sample (100 = one core busy all the time; two
// busy cores give 200). The first call only starts the count and gives nothing.
class CpuMeter {
public:
    std::optional<double> Sample();

private:
    std::optional<std::chrono::nanoseconds> m_lastCpu;
    std::chrono::steady_clock::time_point m_lastWall{};
};

} // namespace quorvel
