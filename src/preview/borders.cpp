/*
 * Paints solid border bands for picture-in-picture entries onto a frame. ResolveBorderColor turns
 * a stored colour into an opaque QRgb. BorderBand gives the ring between an entry's rectangle and
 * that rectangle shrunk by Border. DrawBorders fills that ring for each visible entry, and
 * MakeBorderOverlay picks the frame to draw on.
 */
#include "preview/borders.h"

#include <QPainter>
#include <QRegion>

namespace quorvel {

QRgb ResolveBorderColor(std::uint32_t borderColor) {
    std::uint32_t bgr = borderColor;
    // With the high bit set, the low byte picks a system colour, and qRgb makes it opaque.
    if ((borderColor & 0x80000000u) != 0) {
        const QRgb system = SystemColour(int(borderColor & 0xFFu));
        return qRgb(qRed(system), qGreen(system), qBlue(system));
    }
    // Otherwise the bytes run blue, green, red from high to low: 0x00102030 gives red 0x30, green
    // 0x20, blue 0x10.
    return qRgb(int(bgr & 0xFFu), int((bgr >> 8) & 0xFFu), int((bgr >> 16) & 0xFFu));
}

QRegion BorderBand(const TPipEntry& e) {
    // A border below 1 or an empty rectangle draws nothing.
    if (e.Border < 1 || e.Width <= 0 || e.Height <= 0) {
        return {};
    }
    const QRect outer(e.PosX, e.PosY, e.Width, e.Height);
    const QRect inner = outer.adjusted(e.Border, e.Border, -e.Border, -e.Border);
    QRegion band(outer);
    // When Border reaches half the size (Width 10, Border 5 gives inner width 0), the inner
    // rectangle is invalid and the whole rectangle is filled.
    if (inner.isValid()) {
        band -= QRegion(inner);
    }
    return band;
}

void DrawBorders(media::MediaFrame& frame, TPipSetup entries) {
    QImage surface = frame.WrapImage();
    QPainter painter(&surface);
    // Without antialiasing the band covers whole pixels only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const TPipEntry& e : entries) {
        if (e.Visible == 0) {
            continue;
        }
        const QColor colour = QColor::fromRgb(ResolveBorderColor(e.BorderColor));
        for (const QRect& r : BorderBand(e)) {
            painter.fillRect(r, colour);
        }
    }
}

media::FramePtr MakeBorderOverlay(const media::FramePtr& transparentBase, const TPipSetup& setup,
                                  VideoSize video) {
    const bool sizeKnown = video.width > 0 && video.height > 0;
    media::MutableFramePtr frame;
    // The base is used only when its size matches or no size is known; drawing goes on a copy, so
    // the base stays transparent.
    if (transparentBase &&
        (!sizeKnown || transparentBase->size() == QSize(video.width, video.height))) {
        frame = transparentBase->Copy();
    } else if (sizeKnown) {
        frame = media::MediaFrame::Create(video.width, video.height);
    } else {
        // With no base and no size there is nothing to draw on.
        return nullptr;
    }
    DrawBorders(*frame, setup);
    // Called after drawing, so it sees the borders.
    frame->Analyse();
    return frame;
}

} // namespace quorvel
