#pragma once
// One preview frame from its layers: the background, the back overlay, the four PIPs (a part of
// each input stretched into its place), the borders and the front overlay, drawn in that
// order, each with its alpha.
//
// ComposeReference does it the plain way, with the media layer's copy, cut and overlay
// operations. ComposeFast gives exactly the same pixels in one pass over the output: it builds
// each row in a small buffer that stays in the cache, skips what an opaque PIP hides, reads only
// the visible runs of the overlays, and writes each output row once.

#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

#include "preview/media/media_frame.h"

namespace quorvel {

struct PipLayer {
    media::FramePtr frame; // null: the PIP is left out
    QRect source;          // the part of frame shown (clipped to it)
    QRect target;          // where it goes in the output
};

// One opaque rectangle of a border, in output pixels; clipped to the output when drawn.
struct BorderFill {
    QRect rect;
    std::uint32_t pixel = 0; // premultiplied ARGB, alpha 255
};

struct ComposeLayers {
    media::FramePtr background; // required; stretched to the output when the sizes differ
    media::FramePtr back;       // whole-picture overlays, null for none
    std::array<PipLayer, 4> pips;
    media::FramePtr borders;             // the border layer's base, null for none
    std::vector<BorderFill> borderFills; // drawn over the base, in order
    media::FramePtr front;
};

// The composed frame, the plain way.
media::MutableFramePtr ComposeReference(const ComposeLayers& layers);

// The composed frame written into out. Every layer whose size differs from out's (the
// background, the overlays, the border base) is stretched to it, nearest pixel.
void ComposeFast(const ComposeLayers& layers, media::MediaFrame& out);

// The layers of a frame laid out in `video` pixels, placed for an output of `shown` pixels: the
// PIPs' places and the border bands are mapped edge by edge (rounded to the nearest pixel), so
// that a PIP and its border keep meeting exactly and a 6-pixel border on a half-size output is 3
// pixels. Every picture stays as it is (ComposeFast stretches each straight from its source to its
// shown place, once); the PIPs' sources keep their own pixels.
ComposeLayers LayersAtShownSize(const ComposeLayers& layers, QSize video, QSize shown);

// r's edges, on axes of `from` pixels, mapped to axes of `to` pixels (rounded to the nearest).
QRect MapRect(const QRect& r, QSize from, QSize to);

} // namespace quorvel
