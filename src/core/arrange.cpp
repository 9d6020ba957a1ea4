#include "core/arrange.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

// Edges are worked out in 64 bits: a record may hold any 32-bit value, and their sums must not
// wrap. Results are clamped back into the field.
using Coord = std::int64_t;

std::int32_t ToField(Coord v) {
    return static_cast<std::int32_t>(std::clamp<Coord>(v, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
}

// Division that rounds towards minus infinity, so that a centre or a gap never depends on which
// side of zero the numbers lie.
Coord FloorDiv(Coord a, Coord b) {
    const Coord q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// One axis of a PIP: its start (PosX or PosY) and its length (Width or Height).
struct Axis {
    std::int32_t TPipEntry::*pos;
    std::int32_t TPipEntry::*size;
};
constexpr Axis kHorizontal{&TPipEntry::PosX, &TPipEntry::Width};
constexpr Axis kVertical{&TPipEntry::PosY, &TPipEntry::Height};

Coord Start(const TPipEntry& e, Axis a) {
    return e.*a.pos;
}
Coord End(const TPipEntry& e, Axis a) {
    return Coord{e.*a.pos} + e.*a.size;
}

TPipEntry& At(TPipSetup& setup, int pip) {
    return setup[static_cast<std::size_t>(pip - 1)];
}

enum class Edge { Start, End, Centre };

bool IsAlign(ArrangeCommand command) {
    switch (command) {
    case ArrangeCommand::AlignLeft:
    case ArrangeCommand::AlignRight:
    case ArrangeCommand::AlignTop:
    case ArrangeCommand::AlignBottom:
    case ArrangeCommand::CenterHorizontal:
    case ArrangeCommand::CenterVertical:
        return true;
    default:
        return false;
    }
}

void Align(TPipSetup& setup, const std::vector<int>& pips, Axis axis, Edge edge, Coord pictureEnd) {
    // One PIP goes against the picture; several against the bounds of them all.
    Coord low = 0;
    Coord high = pictureEnd;
    if (pips.size() > 1) {
        low = std::numeric_limits<Coord>::max();
        high = std::numeric_limits<Coord>::min();
        for (int pip : pips) {
            low = std::min(low, Start(At(setup, pip), axis));
            high = std::max(high, End(At(setup, pip), axis));
        }
    }
    for (int pip : pips) {
        TPipEntry& e = At(setup, pip);
        const Coord size = e.*axis.size;
        Coord pos = low;
        if (edge == Edge::End) {
            pos = high - size;
        } else if (edge == Edge::Centre) {
            pos = low + FloorDiv(high - low - size, 2);
        }
        e.*axis.pos = ToField(pos);
    }
}

void Distribute(TPipSetup& setup, std::vector<int> pips, Axis axis) {
    std::stable_sort(pips.begin(), pips.end(), [&](int a, int b) {
        const Coord sa = Start(At(setup, a), axis);
        const Coord sb = Start(At(setup, b), axis);
        return sa != sb ? sa < sb : a < b;
    });
    const TPipEntry& first = At(setup, pips.front());
    const TPipEntry& last = At(setup, pips.back());
    Coord sizes = 0;
    for (int pip : pips) {
        sizes += At(setup, pip).*axis.size;
    }
    const Coord free = End(last, axis) - Start(first, axis) - sizes;
    const auto gaps = static_cast<Coord>(pips.size() - 1);
    // The remainder (0 to gaps - 1 with a floor division, whatever the sign of the space) widens
    // the first gaps by one pixel each, from the left or the top.
    const Coord gap = FloorDiv(free, gaps);
    const Coord wider = free - gap * gaps;
    Coord next = End(first, axis);
    for (std::size_t i = 1; i + 1 < pips.size(); ++i) {
        TPipEntry& e = At(setup, pips[i]);
        next += gap + (static_cast<Coord>(i) <= wider ? 1 : 0);
        e.*axis.pos = ToField(next);
        next += e.*axis.size;
    }
}

} // namespace

int MinimumSelection(ArrangeCommand command) {
    switch (command) {
    case ArrangeCommand::DistributeHorizontal:
    case ArrangeCommand::DistributeVertical:
        return 3;
    case ArrangeCommand::SameWidth:
    case ArrangeCommand::SameHeight:
        return 2;
    default:
        return 1;
    }
}

std::optional<TPipSetup> Arrange(const TPipSetup& setup, std::span<const int> pips,
                                 ArrangeCommand command, VideoSize video) {
    std::vector<int> selection;
    for (int pip : pips) {
        if (pip < 1 || pip > static_cast<int>(kPipCount)) {
            return std::nullopt;
        }
        if (std::find(selection.begin(), selection.end(), pip) == selection.end()) {
            selection.push_back(pip);
        }
    }
    if (static_cast<int>(selection.size()) < MinimumSelection(command)) {
        return std::nullopt;
    }
    if (IsAlign(command) && selection.size() == 1 && (video.width <= 0 || video.height <= 0)) {
        return std::nullopt; // no picture to align to yet
    }

    TPipSetup out = setup;
    const TPipEntry& reference = At(out, selection.front());
    switch (command) {
    case ArrangeCommand::AlignLeft:
        Align(out, selection, kHorizontal, Edge::Start, video.width);
        break;
    case ArrangeCommand::AlignRight:
        Align(out, selection, kHorizontal, Edge::End, video.width);
        break;
    case ArrangeCommand::AlignTop:
        Align(out, selection, kVertical, Edge::Start, video.height);
        break;
    case ArrangeCommand::AlignBottom:
        Align(out, selection, kVertical, Edge::End, video.height);
        break;
    case ArrangeCommand::CenterHorizontal:
        Align(out, selection, kHorizontal, Edge::Centre, video.width);
        break;
    case ArrangeCommand::CenterVertical:
        Align(out, selection, kVertical, Edge::Centre, video.height);
        break;
    case ArrangeCommand::DistributeHorizontal:
        Distribute(out, selection, kHorizontal);
        break;
    case ArrangeCommand::DistributeVertical:
        Distribute(out, selection, kVertical);
        break;
    case ArrangeCommand::SameWidth:
    case ArrangeCommand::SameHeight: {
        const Axis axis = command == ArrangeCommand::SameWidth ? kHorizontal : kVertical;
        const std::int32_t size = reference.*axis.size;
        for (int pip : selection) {
            At(out, pip).*axis.size = size;
        }
        break;
    }
    }
    return out;
}

} // namespace quorvel
