#include "core/scale_layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "util/muldiv.h"

namespace quorvel {

namespace {

std::int32_t Held(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int64_t Scaled(std::int64_t value, int to, int from) {
    return MulDiv64(value, to, from);
}

// One axis: the start and the length, by their two edges.
void ScaleSpan(std::int32_t& start, std::int32_t& length, int to, int from) {
    // The edges are held first, so that the start and the length still meet the right edge.
    const std::int32_t first = Held(Scaled(start, to, from));
    const std::int32_t last = Held(Scaled(std::int64_t{start} + length, to, from));
    start = first;
    length = Held(std::int64_t{last} - first);
}

} // namespace

void ScaleEntry(TPipEntry& e, VideoSize from, VideoSize to) {
    ScaleSpan(e.PosX, e.Width, to.width, from.width);
    ScaleSpan(e.PosY, e.Height, to.height, from.height);
    if (e.RecBottom != kUnsetMarker) {
        e.RecLeft = Held(Scaled(e.RecLeft, to.width, from.width));
        e.RecRight = Held(Scaled(e.RecRight, to.width, from.width));
        e.RecTop = Held(Scaled(e.RecTop, to.height, from.height));
        e.RecBottom = Held(Scaled(e.RecBottom, to.height, from.height));
    }
    if (e.Border >= 1) {
        e.Border = std::max<std::int32_t>(1, Held(Scaled(e.Border, to.height, from.height)));
    }
}

void ScaleLayout(TPipSetup& setup, VideoSize from, VideoSize to) {
    for (TPipEntry& e : setup) {
        ScaleEntry(e, from, to);
    }
}

} // namespace quorvel
