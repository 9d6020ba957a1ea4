#pragma once
// The PIPs' borders: their colours, and the border overlay drawn whole (a transparent frame of the
// video size with the border of every visible PIP drawn in). The preview no longer draws the
// overlay: the scene gives the compositor the bands, which it fills at compose time with exactly
// the overlay's pixels; the overlay stays as their plain reference.

#include <QRegion>
#include <QRgb>

#include <cstdint>

#include "core/pip_entry.h"
#include "preview/media/media_frame.h"

namespace quorvel {

// The colour a BorderColor stands for: 0x00BBGGRR as it is, or, with the top bit set, the system
// colour whose index is the lowest byte, as the system defines it now.
QRgb ResolveBorderColor(std::uint32_t borderColor);

// The current value of a Windows system colour (GetSysColor index); on other systems taken from
// the desktop palette where one is running, else the Windows defaults.
QRgb SystemColour(int index);

// The band of a PIP's border: Border pixels just inside its rectangle PosX, PosY, Width, Height,
// the same band as a pen of width Border stroked inside the rectangle covers. Empty for a PIP with
// no border or no size (visibility is the caller's).
QRegion BorderBand(const TPipEntry& e);

// Draws, for every entry with Visible set and Border of 1 or more, an opaque band of Border pixels
// just inside the PIP's rectangle PosX, PosY, Width, Height, straight into frame's pixels. The
// band is what a pen of width Border stroked along the rectangle inset by Border / 2 covers.
void DrawBorders(media::MediaFrame& frame, TPipSetup entries);

// A new border overlay for the layout: the transparent base (back_transp.png) when it has the
// video size (or the size is not known yet), otherwise a transparent frame of the video size, with
// the borders drawn and analysed for the composition. Null when there is neither a base nor a size.
media::FramePtr MakeBorderOverlay(const media::FramePtr& transparentBase, const TPipSetup& setup,
                                  VideoSize video);

} // namespace quorvel
