#include "designer/halt_watchdog.h"

#include "designer/designer_log.h"

#include <cstdlib>
#include <exception>
#include <thread>

namespace quorvel {

void ArmProcessHalt(std::chrono::milliseconds delay) {
    try {
        std::thread([delay] {
            std::this_thread::sleep_for(delay);
            std::_Exit(0);
        }).detach();
    } catch (const std::exception& e) {
        // No thread to be had: shutdown goes on without its guard.
        qCWarning(lcDesigner, "the halt watchdog could not start: %s", e.what());
    }
}

} // namespace quorvel
