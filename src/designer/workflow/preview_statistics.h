#pragma once
// The words of the statistics line under the preview and of the "Sem sinal" marks, from what the
// preview reports of itself and the layout on screen. Widget-free, so that the wording is tested
// without a window.

#include <QString>

#include <array>
#include <optional>

#include "core/pip_entry.h"
#include "preview/preview_stats.h"

namespace quorvel {

// Why each PIP of the layout (index 0 is PIP 1) shows no picture: its input's problem when the PIP
// is visible and its input has one, empty otherwise.
std::array<QString, kPipCount> NoSignalReasons(const PreviewStats& stats, const TPipSetup& layout);

// "Prévia: 59,8 quadros/s · perdidos 3 · vídeo 1920×1080 · composto 960×540 · CPU 12 %", followed
// by "· Sem sinal: entrada 2 (arquivo não encontrado)" for each input a visible PIP shows without a
// picture. cpuPercent: the designer's share of one core, when known.
QString StatisticsLine(const PreviewStats& stats, std::optional<double> cpuPercent,
                       const TPipSetup& layout);

} // namespace quorvel
