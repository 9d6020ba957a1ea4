/*
 * Turns what the preview reports about itself, together with the layout on screen, into text: one
 * reason per PIP for a missing picture, and the joined statistics line. Three helpers do the
 * formatting. One writes a number with a decimal comma, one writes a width×height pair, and one
 * looks up an input's problem. Both public functions use that lookup, so an input number outside
 * the stats table reads as "no problem".
 */
#include "designer/workflow/preview_statistics.h"

#include <QStringList>

#include <cmath>
#include <set>

namespace quorvel {

namespace {

QString Decimal(double value) {
    // One digit after the separator, with the point swapped for a comma: 59.84 becomes "59,8".
    return QString::number(value, 'f', 1).replace(u'.', u',');
}

QString Size(int width, int height) {
    return QStringLiteral("%1×%2").arg(width).arg(height);
}

const QString& ProblemOf(const PreviewStats& stats, int input) {
    static const QString none;
    // Returns a reference, so the fallback is a static empty string that outlives the call. Inputs
    // 0, negative or above kMaxStatsInputs never index inputProblems.
    return input >= 1 && input <= kMaxStatsInputs
               ? stats.inputProblems[static_cast<std::size_t>(input)]
               : none;
}

} // namespace

std::array<QString, kPipCount> NoSignalReasons(const PreviewStats& stats, const TPipSetup& layout) {
    std::array<QString, kPipCount> reasons{};
    for (std::size_t i = 0; i < kPipCount; ++i) {
        // A hidden PIP keeps its empty reason even when its input has a problem.
        if (layout[i].Visible != 0) {
            reasons[i] = ProblemOf(stats, layout[i].InputIndex);
        }
    }
    return reasons;
}

QString StatisticsLine(const PreviewStats& stats, std::optional<double> cpuPercent,
                       const TPipSetup& layout) {
    QStringList parts;
    parts << QStringLiteral("Prévia: %1 quadros/s").arg(Decimal(stats.shownFps));
    parts << QStringLiteral("perdidos %1").arg(stats.dropped);
    parts << QStringLiteral("vídeo ") + Size(stats.video.width, stats.video.height);
    parts << QStringLiteral("composto ") + Size(stats.composed.width(), stats.composed.height());
    // Rounded to the nearest whole percent (12.5 gives "CPU 13 %"); an unknown share prints a
    // dash.
    parts << (cpuPercent ? QStringLiteral("CPU %1 %").arg(std::lround(*cpuPercent))
                         : QStringLiteral("CPU –"));
    std::set<int> told; // an input two PIPs show is named once
    for (const TPipEntry& e : layout) {
        const QString& problem = ProblemOf(stats, e.InputIndex);
        // Short-circuit order matters: insert runs only for a visible PIP with a problem, so a
        // hidden PIP never marks its input as told. Parts follow the layout order of each input's
        // first visible PIP.
        if (e.Visible != 0 && !problem.isEmpty() && told.insert(e.InputIndex).second) {
            parts << QStringLiteral("Sem sinal: entrada %1 (%2)").arg(e.InputIndex).arg(problem);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvel
