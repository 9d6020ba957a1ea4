#pragma once
// What the live preview needs to start: the programme input, the inputs to open and where to read
// their flags, formats and sources. Filled by the designer window, read by the preview engine.

#include <QString>

namespace quorvel {

struct PreviewStartup {
    int indexProgram = 1;     // m_iIndexProgram: background input when no checkerboard.png
    int inputCount = 4;       // clamped to 0..8 by the engine too
    QString handoffPath;      // where the per-input device flags and formats are read
    QString executableFolder; // where checkerboard.png and back_transp.png are looked for
    QString settingsPath;     // the [Inputs] map; empty for the designer's settings file
};

} // namespace quorvel
