#pragma once
// The benchmarks' four-PIP layout: each PIP shows its input (1 to 4) from a crop of it, placed at a
// target, with a border.

#include <QRect>

#include <array>
#include <cstdint>

#include "core/pip_entry.h"

namespace quorvel::bench {

inline TPipSetup FourPips(const std::array<QRect, 4>& targets, const std::array<QRect, 4>& crops,
                          std::int32_t border, std::uint32_t borderColor) {
    TPipSetup setup = InitialPipSetup();
    for (std::size_t i = 0; i < 4; ++i) {
        TPipEntry& e = setup[i];
        e.InputIndex = static_cast<std::int32_t>(i) + 1;
        e.Visible = 1;
        e.Border = border;
        e.BorderColor = borderColor;
        e.PosX = targets[i].x();
        e.PosY = targets[i].y();
        e.Width = targets[i].width();
        e.Height = targets[i].height();
        e.RecLeft = crops[i].left();
        e.RecTop = crops[i].top();
        e.RecRight = crops[i].right() + 1;
        e.RecBottom = crops[i].bottom() + 1;
    }
    return setup;
}

} // namespace quorvel::bench
