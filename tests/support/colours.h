#pragma once
// What colour a test sees at a place of a preview frame: the test clips alternate between red and
// blue, and a test asks which of the two (if either) is showing.

#include <QPoint>

#include <cstdint>

#include "preview/media/media_frame.h"

namespace quorvel::test {

enum class Colour { Red, Blue, Other };

// Red or blue when the pixel (premultiplied ARGB) is clearly that, else Other.
inline Colour ColourOfPixel(std::uint32_t pixel) {
    const int r = int((pixel >> 16) & 0xFF);
    const int b = int(pixel & 0xFF);
    if (r > 180 && b < 80) {
        return Colour::Red;
    }
    if (b > 180 && r < 80) {
        return Colour::Blue;
    }
    return Colour::Other;
}

inline Colour ColourAt(const media::FramePtr& frame, const QPoint& at) {
    return ColourOfPixel(frame->row(at.y())[at.x()]);
}

// The colour at the frame's centre.
inline Colour ColourOf(const media::FramePtr& frame) {
    return ColourAt(frame, QPoint(frame->width() / 2, frame->height() / 2));
}

} // namespace quorvel::test
