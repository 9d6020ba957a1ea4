/*
 * Reads the process's processor time from the POSIX per-process CPU clock, joining seconds and
 * nanoseconds.
 */
#include "util/process_cpu.h"

#include <ctime>

namespace quorvel {

std::optional<std::chrono::nanoseconds> ProcessCpuTime() {
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace quorvel
