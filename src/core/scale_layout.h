#pragma once
// A layout made for one video size, converted to another: the switcher names its template files
// after the video size, so a change of format needs every slot again at the new size.

#include "core/pip_entry.h"

namespace quorvel {

// Converts an entry from video size `from` to `to`, exactly and per value, with MulDiv's rounding
// (halves away from zero):
// - the edges scale, not the sizes: left = MulDiv(PosX, W2, W1), right = MulDiv(PosX + Width, W2,
//   W1), PosX = left, Width = right - left (the same for PosY, Height with H2, H1), so that PIPs
//   that touched still touch;
// - the crop scales the same way (RecLeft, RecRight by W2 / W1, RecTop, RecBottom by H2 / H1),
//   unless it is unset (RecBottom is kUnsetMarker): then all four stay;
// - Border = MulDiv(Border, H2, H1), at least 1 when it was at least 1.
// Every other value stays. Results beyond 32 bits are held at the 32-bit limits. Both sizes must be
// positive.
void ScaleEntry(TPipEntry& e, VideoSize from, VideoSize to);
void ScaleLayout(TPipSetup& setup, VideoSize from, VideoSize to);

} // namespace quorvel
