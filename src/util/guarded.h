#pragma once
// One step whose failure must not stop what comes after it (a start-up value that falls back to its
// default, a release on the way out): the failure is absorbed, and one warning line on the area's
// logging category says which step failed and why. QT_LOGGING_RULES turns the lines off.

#include <QLoggingCategory>

#include <exception>

namespace quorvel {

// category: the area's category function (Q_DECLARE_LOGGING_CATEGORY). True when the step ran
// through.
template <typename Category, typename Step>
bool Guarded(Category category, const char* step, Step&& run) {
    try {
        run();
        return true;
    } catch (const std::exception& e) {
        qCWarning(category, "%s failed: %s", step, e.what());
    } catch (...) {
        qCWarning(category, "%s failed", step);
    }
    return false;
}

} // namespace quorvel
