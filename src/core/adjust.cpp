/*
 * Applies the designer's fine adjustments to one PIP entry in place: moves, zooms and half-crops,
 * either of its placement in the output picture (Externo) or of its crop inside the input picture
 * (Interno), plus copying one entry's border to all entries. Crop edges are [RecLeft, RecRight) by
 * [RecTop, RecBottom) and are checked against the video size passed in. A crop that was never set
 * is first turned into the whole picture, so moves and zooms work on real edges. ApplyAdjustOp
 * maps a named tool operation onto these functions, and each one reports whether the entry
 * changed.
 */
#include "core/adjust.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Only EnsureCrop uses this, and it treats an all-zero crop like one that was never set.
bool CropAllZero(const TPipEntry& e) {
    return e.RecTop == 0 && e.RecBottom == 0 && e.RecLeft == 0 && e.RecRight == 0;
}

void SetWholeCrop(TPipEntry& e, VideoSize video) {
    e.RecTop = 0;
    e.RecLeft = 0;
    e.RecBottom = video.height;
    e.RecRight = video.width;
}

// A crop never set stands for the whole picture; moving it needs real edges first.
void ResolveUnsetCrop(TPipEntry& e, VideoSize video) {
    // Only RecBottom is tested for the marker; SetWholeCrop overwrites all four edges anyway.
    if (e.RecBottom == kUnsetMarker) {
        SetWholeCrop(e, video);
    }
}

// Brings the crop edges [low, high) of one axis back inside [0, limit]: a window past the far edge
// shifts back (but not before 0), one before 0 shifts forward. When the window has grown larger
// than the picture the far edge is then limited too, so the crop never leaves the picture.
void ShiftInside(int& low, int& high, int limit) {
    // Example with limit 1080, low -10 and high 1090: low becomes max(-10 - 10, 0) = 0 and high
    // becomes 1080, so the window is cut to the picture.
    if (high > limit) {
        low = std::max(low + (limit - high), 0);
        high = limit;
    }
    if (low < 0) {
        high -= low;
        low = 0;
    }
    high = std::min(high, limit);
}

} // namespace

bool EnsureCrop(TPipEntry& e, VideoSize video) {
    if (CropAllZero(e) || e.RecBottom == kUnsetMarker) {
        SetWholeCrop(e, video);
        return true;
    }
    return false;
}

AdjustOutcome MoveVertical(TPipEntry& e, int step, AdjustMode mode, VideoSize video) {
    if (mode == AdjustMode::Externo) {
        e.PosY += step;
        return {true};
    }
    ResolveUnsetCrop(e, video);
    const int top = e.RecTop + step;
    const int bottom = e.RecBottom + step;
    // A refused move leaves the crop edges as they were and reports no change.
    if (top < 0 || bottom > video.height) {
        return {};
    }
    e.RecTop = top;
    e.RecBottom = bottom;
    return {true};
}

AdjustOutcome MoveHorizontal(TPipEntry& e, int step, AdjustMode mode, VideoSize video) {
    if (mode == AdjustMode::Externo) {
        e.PosX += step;
        return {true};
    }
    ResolveUnsetCrop(e, video);
    // The crop edges move by -step, so Right with factor 10 shifts the crop 10 pixels left and the
    // picture inside the PIP moves right.
    const int left = e.RecLeft - step;
    const int right = e.RecRight - step;
    if (left < 0 || right > video.width) {
        return {};
    }
    e.RecLeft = left;
    e.RecRight = right;
    return {true};
}

AdjustOutcome ZoomSelectedPIP(TPipEntry& e, int direction, int factor, AdjustMode mode,
                              VideoSize video) {
    const bool cropChanged = EnsureCrop(e, video);
    // A PIP with no width or height has no proportions to keep, and Height is the divisor below,
    // so only EnsureCrop's result is reported.
    if (e.Width == 0 || e.Height == 0) {
        return {cropChanged};
    }
    // Ties go to the even neighbour (the default floating-point rounding mode).
    const int sx =
        static_cast<int>(std::nearbyint(static_cast<double>(factor) * e.Width / e.Height));
    // sx keeps the aspect ratio: factor 10 on a 640 x 360 PIP gives 17.78, which rounds to 18, so
    // zoom-in has dh = 18 and dv = 10, and zoom-out negates both.
    const int dh = direction * sx;
    const int dv = direction * factor;

    // A zoom-in pulls each crop edge inward by dh or dv, which magnifies the picture; a zoom-out
    // pushes the edges out, and ShiftInside keeps them inside the picture.
    if (mode == AdjustMode::Interno) {
        int t = e.RecTop + dv;
        int b = e.RecBottom - dv;
        int l = e.RecLeft + dh;
        int r = e.RecRight - dh;
        ShiftInside(t, b, video.height);
        ShiftInside(l, r, video.width);
        // A crop that would be too small is refused whole, but cropChanged still reports any
        // change EnsureCrop made first.
        if (b - t <= kMinCropHeightExclusive || r - l <= kMinCropWidthExclusive) {
            return {cropChanged};
        }
        e.RecTop = t;
        e.RecBottom = b;
        e.RecLeft = l;
        e.RecRight = r;
        return {true};
    }

    // A zoom-out that would leave no picture at all is refused rather than giving a negative size.
    if (e.Width + dh <= 0 || e.Height + dv <= 0) {
        return {cropChanged};
    }
    // Moving the position by half the size change keeps the centre: dh 18 and dv 10 move the PIP 9
    // pixels left and 5 up. Integer division truncates odd steps toward zero.
    e.PosX -= dh / 2;
    e.PosY -= dv / 2;
    e.Width += dh;
    e.Height += dv;
    return {true};
}

bool CropHalf(TPipEntry& e, int kind, VideoSize video) {
    bool changed = EnsureCrop(e, video);
    switch (static_cast<CropHalfKind>(kind)) {
    case CropHalfKind::Right:
        // Keeps the right half: a 0..1920 crop becomes 960..1920. An odd width of 1921 gives a
        // left edge of 961, keeping 960 pixels, and Width /= 2 truncates the same way.
        e.RecLeft = e.RecRight - (e.RecRight - e.RecLeft) / 2;
        e.Width /= 2;
        return true;
    case CropHalfKind::Left:
        e.RecRight = e.RecLeft + (e.RecRight - e.RecLeft) / 2;
        e.Width /= 2;
        return true;
    case CropHalfKind::Top:
        e.RecBottom = e.RecTop + (e.RecBottom - e.RecTop) / 2;
        e.Height /= 2;
        return true;
    case CropHalfKind::Bottom:
        e.RecTop = e.RecBottom - (e.RecBottom - e.RecTop) / 2;
        e.Height /= 2;
        return true;
    }
    // Reached only for a kind outside 1 to 4; it reports just whether EnsureCrop changed the crop.
    return changed;
}

void ApplyBorderToAll(TPipSetup& entries, int border, quint32 color) {
    for (TPipEntry& e : entries) {
        e.Border = border;
        e.BorderColor = color;
    }
}

std::optional<AdjustOp> AdjustOpFromName(const QString& name) {
    struct Named {
        const char* name;
        AdjustOp op;
    };
    static constexpr Named kOps[] = {
        {"up", AdjustOp::Up},
        {"down", AdjustOp::Down},
        {"left", AdjustOp::Left},
        {"right", AdjustOp::Right},
        {"zoom-in", AdjustOp::ZoomIn},
        {"zoom-out", AdjustOp::ZoomOut},
        {"crop-right", AdjustOp::CropRight},
        {"crop-left", AdjustOp::CropLeft},
        {"crop-top", AdjustOp::CropTop},
        {"crop-bottom", AdjustOp::CropBottom},
        {"ensure-crop", AdjustOp::EnsureCrop},
        {"border-to-all", AdjustOp::BorderToAll},
    };
    for (const Named& n : kOps) {
        // The match is exact and case-sensitive, and a name not in the table gives nullopt.
        if (name == QLatin1String(n.name)) {
            return n.op;
        }
    }
    return std::nullopt;
}

AdjustOutcome ApplyAdjustOp(AdjustOp op, TPipSetup& entries, int pip, int factor, AdjustMode mode,
                            VideoSize video) {
    // pip counts from 1, so PIP 1 is entries[0].
    TPipEntry& e = entries[static_cast<std::size_t>(pip - 1)];
    switch (op) {
    case AdjustOp::Up:
        return MoveVertical(e, -factor, mode, video);
    case AdjustOp::Down:
        return MoveVertical(e, factor, mode, video);
    case AdjustOp::Left:
        return MoveHorizontal(e, -factor, mode, video);
    case AdjustOp::Right:
        return MoveHorizontal(e, factor, mode, video);
    case AdjustOp::ZoomIn:
        return ZoomSelectedPIP(e, +1, factor, mode, video);
    case AdjustOp::ZoomOut:
        return ZoomSelectedPIP(e, -1, factor, mode, video);
    case AdjustOp::CropRight:
        // The numbers 1 to 4 are the CropHalfKind values Right, Left, Top and Bottom.
        return {CropHalf(e, 1, video)};
    case AdjustOp::CropLeft:
        return {CropHalf(e, 2, video)};
    case AdjustOp::CropTop:
        return {CropHalf(e, 3, video)};
    case AdjustOp::CropBottom:
        return {CropHalf(e, 4, video)};
    case AdjustOp::EnsureCrop:
        return {EnsureCrop(e, video)};
    case AdjustOp::BorderToAll:
        // The selected PIP's own border width and colour go to every entry, itself included, and
        // this counts as a change even when no entry differed.
        ApplyBorderToAll(entries, e.Border, e.BorderColor);
        return {true};
    }
    return {};
}

} // namespace quorvel
