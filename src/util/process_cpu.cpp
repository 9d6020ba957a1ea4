/*
 * Measures how much processor time the process used since the last call, as a share of one core,
 * keeping the previous CPU and wall readings between calls.
 */
#include "util/process_cpu.h"

namespace quorvel {

std::optional<double> CpuMeter::Sample() {
    const auto wall = std::chrono::steady_clock::now();
    const std::optional<std::chrono::nanoseconds> cpu = ProcessCpuTime();
    std::optional<double> percent;
    // Gives nothing on the first call, after a failed reading, or when no wall time has passed, so
    // the division never meets zero.
    if (cpu && m_lastCpu && wall > m_lastWall) {
        const std::chrono::duration<double> used = *cpu - *m_lastCpu;
        const std::chrono::duration<double> passed = wall - m_lastWall;
        percent = 100.0 * used.count() / passed.count();
    }
    m_lastCpu = cpu;
    m_lastWall = wall;
    return percent;
}

} // namespace quorvel
