/*
 * Gives the process's processor time on Windows as its kernel time plus its user time, each
 * converted from FILETIME ticks.
 */
#include "util/process_cpu.h"

#include "util/windows_lean_win32.h"

namespace quorvel {

namespace {

std::chrono::nanoseconds FromFileTime(const FILETIME& time) {
    // The two 32-bit halves are joined into one 64-bit tick count.
    const auto ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32U) |
                       time.dwLowDateTime; // 100 ns each
    // Example: 10,000,000 ticks become 1,000,000,000 ns, one second.
    return std::chrono::nanoseconds(static_cast<long long>(ticks) * 100);
}

} // namespace

std::optional<std::chrono::nanoseconds> ProcessCpuTime() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return std::nullopt;
    }
    return FromFileTime(kernel) + FromFileTime(user);
}

} // namespace quorvel
