#pragma once
// What the live preview reports of itself for the statistics line under it: how many frames reach
// the screen, how many are lost, at what size it composes, and which inputs give no picture.

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

#include "core/pip_entry.h"

namespace quorvel {

inline constexpr int kMaxStatsInputs = 8;

struct PreviewStats {
    // Frames the surface showed per second, over about the last second.
    double shownFps = 0.0;
    // Since the preview started: frames composed but never shown (a newer one replaced them
    // first), and background frames that came later than the background's own rate allows.
    std::int64_t dropped = 0;
    // The frames' size in video pixels, and the size the preview composes at (at most the video
    // size; the shown size of the preview panel in device pixels).
    VideoSize video{};
    QSize composed;
    // Why each switcher input (index 1 to 8; 0 unused) gives no picture now, for example "arquivo
    // não encontrado", "sem quadro há 3 s", "dispositivo ocupado", "não pode ser decodificado";
    // empty for an input that gives pictures (or is not used).
    std::array<QString, kMaxStatsInputs + 1> inputProblems{};
};

} // namespace quorvel
