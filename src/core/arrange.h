#pragma once
// Aligning, distributing and sizing several PIPs at once. The selection is a list of PIP numbers
// (1 to 4) in the order the operator picked them: the first is the reference. Only the place and
// size change; the crop, the input, the border and every other byte stay as they were. Hidden PIPs
// in the selection are arranged like the shown ones: the operator chose them.

#include <optional>
#include <span>

#include "core/pip_entry.h"

namespace quorvel {

enum class ArrangeCommand {
    AlignLeft,
    AlignRight,
    AlignTop,
    AlignBottom,
    CenterHorizontal, // the horizontal centres meet: only PosX changes
    CenterVertical,   // the vertical centres meet: only PosY changes
    DistributeHorizontal,
    DistributeVertical,
    SameWidth,
    SameHeight,
};

// How many PIPs a command needs: one for aligning (to the picture), two for the same size (the
// reference and another), three for distributing.
int MinimumSelection(ArrangeCommand command);

// The layout after the command, or nothing when the selection is too small, names a PIP outside 1
// to 4, or (one PIP aligned to the picture) the video size is not known. A PIP named twice counts
// once, where it first appears.
//
// Aligning: with two or more PIPs, to the bounds of the selection (the union of their
// rectangles); with one, to the picture, 0, 0, video width, video height. A centre that falls
// between two pixels goes to the left (or top) one.
//
// Distributing: the PIPs are sorted by their left (top) edge, ties by PIP number; the first and
// the last stay put and the others are placed so that the gaps between neighbours are equal. The
// free space is cut into whole pixels: when it does not divide evenly, the first gaps (from the
// left, or the top) are one pixel wider than the rest. PIPs wider than the space leave negative
// gaps, that is overlaps, in the same way.
//
// Same width (height): every PIP takes the reference's width (height), its left (top) edge staying.
std::optional<TPipSetup> Arrange(const TPipSetup& setup, std::span<const int> pips,
                                 ArrangeCommand command, VideoSize video);

} // namespace quorvel
