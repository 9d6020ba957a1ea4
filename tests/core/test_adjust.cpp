// Nudge, zoom, crop halves and the border command on one PIP.

#include <gtest/gtest.h>

#include "core/adjust.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Every call here works against this picture, and a PIP's crop defaults to its whole extent.
constexpr VideoSize kHd{1920, 1080};

// A shown PIP at x,y sized w,h; the last four are the crop's left, top, right and bottom edges,
// not a size, defaulting to the whole HD picture.
TPipEntry Pip(int x, int y, int w, int h, int l = 0, int t = 0, int r = 1920, int b = 1080) {
    return WithCrop(ShownPip(x, y, w, h), l, t, r, b);
}

} // namespace

// Externo moves the placement itself, even to negative coordinates, and leaves the crop as it was.
TEST(Adjust, ExternoMovesThePipWithoutBound) {
    TPipEntry e = Pip(0, 0, 640, 360);
    EXPECT_TRUE(MoveHorizontal(e, 10, AdjustMode::Externo, kHd).changed);
    EXPECT_TRUE(MoveVertical(e, -10, AdjustMode::Externo, kHd).changed);
    EXPECT_EQ(Place(e), (Rect{10, -10, 640, 360}));
    EXPECT_EQ(Crop(e), (Rect{0, 0, 1920, 1080}));
}

// A crop that already covers the whole picture cannot move in Interno without leaving it, so each
// step is refused and reports no change.
TEST(Adjust, InternoMovesTheCropOppositeWaysAndRefusesToLeaveThePicture) {
    TPipEntry full = Pip(0, 0, 640, 360);
    for (int step : {-10, 10}) {
        EXPECT_FALSE(MoveVertical(full, step, AdjustMode::Interno, kHd).changed);
        EXPECT_FALSE(MoveHorizontal(full, step, AdjustMode::Interno, kHd).changed);
    }
    EXPECT_EQ(Crop(full), (Rect{0, 0, 1920, 1080}));

    TPipEntry e = Pip(0, 0, 640, 360, 100, 100, 740, 460);
    const AdjustOutcome down = MoveVertical(e, 10, AdjustMode::Interno, kHd);
    EXPECT_TRUE(down.changed);
    EXPECT_EQ(Crop(e), (Rect{100, 110, 740, 470}));
    // A positive vertical step moved the crop down, both edges +10, while a positive horizontal
    // step moves it left, both edges -10.
    MoveHorizontal(e, 10, AdjustMode::Interno, kHd); // ">" moves the crop window left
    EXPECT_EQ(Crop(e), (Rect{90, 110, 730, 470}));
    EXPECT_EQ(Place(e), (Rect{0, 0, 640, 360}));
}

// A crop whose bottom is kUnsetMarker is read as the whole 1920x1080 picture before Interno moves,
// zooms or halves it.
TEST(Adjust, UnsetCropIsTheWholePictureBeforeInternoWork) {
    TPipEntry e = Pip(0, 0, 640, 360, 0, 0, 0, kUnsetMarker);
    MoveVertical(e, 10, AdjustMode::Interno, kHd); // refused, but on real edges
    EXPECT_EQ(Crop(e), (Rect{0, 0, 1920, 1080}));

    TPipEntry z = Pip(0, 0, 640, 360, 0, 0, 0, kUnsetMarker);
    // Zooming in by 10 trims 10 rows off top and bottom and 18 columns off each side: 10 times the
    // PIP's 16:9 is 17.78, rounded to 18.
    ZoomSelectedPIP(z, +1, 10, AdjustMode::Interno, kHd);
    EXPECT_EQ(Crop(z), (Rect{18, 10, 1902, 1070}));

    TPipEntry c = Pip(0, 0, 640, 360, 0, 0, 0, kUnsetMarker);
    // Kind 3 keeps the top half, so the bottom edge goes from 1080 to 540.
    CropHalf(c, 3, kHd);
    EXPECT_EQ(Crop(c), (Rect{0, 0, 1920, 540}));
}

TEST(Adjust, EnsureCropFillsOnlyAnEmptyOrUnsetCrop) {
    TPipEntry zero = Pip(0, 0, 640, 360, 0, 0, 0, 0);
    // EnsureCrop reports true only when it fills a zero or unset crop; a crop already set stays as
    // it was.
    EXPECT_TRUE(EnsureCrop(zero, kHd));
    EXPECT_EQ(Crop(zero), (Rect{0, 0, 1920, 1080}));
    TPipEntry set = Pip(0, 0, 640, 360, 0, 0, 960, 540);
    EXPECT_FALSE(EnsureCrop(set, kHd));
    EXPECT_EQ(Crop(set), (Rect{0, 0, 960, 540}));
}

TEST(Adjust, ZoomTable) {
    struct Case {
        const char* what;
        TPipEntry before;
        int direction, factor;
        AdjustMode mode;
        Rect place, crop;
    };
    // Externo in by 10 on 640x360 at 96,90 adds 18 to the width and 10 to the height and moves the
    // corner back half of each, to 87,85 at 658x370; a change that would give a negative size, or
    // a PIP with zero size, is left alone.
    const Case cases[] = {
        {"interno in shrinks the crop by the PIP's proportions (sx 17.78 -> 18)",
         Pip(96, 90, 640, 360),
         +1,
         10,
         AdjustMode::Interno,
         {96, 90, 640, 360},
         {18, 10, 1902, 1070}},
        {"interno out on a full crop stays full",
         Pip(96, 90, 640, 360),
         -1,
         10,
         AdjustMode::Interno,
         {96, 90, 640, 360},
         {0, 0, 1920, 1080}},
        {"interno out near the top shifts the window down and keeps it inside",
         Pip(0, 0, 640, 360, 0, 0, 1920, 1070),
         -1,
         10,
         AdjustMode::Interno,
         {0, 0, 640, 360},
         {0, 0, 1920, 1080}},
        {"interno in is refused when the crop would get too small",
         Pip(0, 0, 640, 360, 0, 0, 60, 50),
         +1,
         5,
         AdjustMode::Interno,
         {0, 0, 640, 360},
         {0, 0, 60, 50}},
        {"externo in grows about the centre",
         Pip(96, 90, 640, 360),
         +1,
         10,
         AdjustMode::Externo,
         {87, 85, 658, 370},
         {0, 0, 1920, 1080}},
        {"externo out undoes it",
         Pip(87, 85, 658, 370),
         -1,
         10,
         AdjustMode::Externo,
         {96, 90, 640, 360},
         {0, 0, 1920, 1080}},
        {"step 1 on a 1x2 PIP rounds 0.5 to the even 0",
         Pip(0, 0, 1, 2),
         +1,
         1,
         AdjustMode::Externo,
         {0, 0, 1, 3},
         {0, 0, 1920, 1080}},
        {"step 1 on 16:9 rounds 1.78 to 2",
         Pip(10, 10, 160, 90),
         +1,
         1,
         AdjustMode::Externo,
         {9, 10, 162, 91},
         {0, 0, 1920, 1080}},
        {"a zero-size PIP does not zoom",
         Pip(5, 5, 0, 90),
         +1,
         10,
         AdjustMode::Externo,
         {5, 5, 0, 90},
         {0, 0, 1920, 1080}},
        {"externo out never makes the size negative",
         Pip(5, 5, 16, 8),
         -1,
         10,
         AdjustMode::Externo,
         {5, 5, 16, 8},
         {0, 0, 1920, 1080}},
    };
    // Each case starts from its own copy, and its description is printed with any failure.
    for (const Case& c : cases) {
        TPipEntry e = c.before;
        ZoomSelectedPIP(e, c.direction, c.factor, c.mode, kHd);
        EXPECT_EQ(Place(e), c.place) << c.what;
        EXPECT_EQ(Crop(e), c.crop) << c.what;
    }
}

TEST(Adjust, CropHalvesKeepTheScale) {
    TPipEntry e = Pip(96, 90, 640, 360);
    // Halving the crop also halves the placement on that axis, so the pixel scale stays: kind 1
    // keeps the right half and the width goes 640 to 320.
    EXPECT_TRUE(CropHalf(e, 1, kHd));
    EXPECT_EQ(Crop(e), (Rect{960, 0, 1920, 1080}));
    EXPECT_EQ(Place(e), (Rect{96, 90, 320, 360}));
    // Kind 4 keeps the bottom half of the crop already halved, and the height goes 360 to 180.
    CropHalf(e, 4, kHd);
    EXPECT_EQ(Crop(e), (Rect{960, 540, 1920, 1080}));
    EXPECT_EQ(Place(e), (Rect{96, 90, 320, 180}));

    TPipEntry left = Pip(0, 0, 640, 360);
    CropHalf(left, 2, kHd);
    EXPECT_EQ(Crop(left), (Rect{0, 0, 960, 1080}));
    TPipEntry other = Pip(0, 0, 640, 360, 0, 0, 0, 0);
    EXPECT_TRUE(CropHalf(other, 9, kHd)); // unknown kind: only the empty crop is filled
    EXPECT_EQ(Crop(other), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(Place(other), (Rect{0, 0, 640, 360}));
}

TEST(Adjust, BorderCommandTouchesOnlyBorders) {
    TPipSetup setup = InitialPipSetup();
    setup[2].PosX = 44;
    // Only border width and colour change on all four PIPs; positions and the unset crop marker
    // stay.
    ApplyBorderToAll(setup, 6, 0x0000FF);
    for (const TPipEntry& e : setup) {
        EXPECT_EQ(e.Border, 6);
        EXPECT_EQ(e.BorderColor, 0x0000FFu);
        EXPECT_EQ(e.RecBottom, kUnsetMarker);
    }
    EXPECT_EQ(setup[2].PosX, 44);
}

TEST(Adjust, OperationsByName) {
    EXPECT_EQ(AdjustOpFromName(QStringLiteral("zoom-in")), AdjustOp::ZoomIn);
    EXPECT_EQ(AdjustOpFromName(QStringLiteral("border-to-all")), AdjustOp::BorderToAll);
    // Names are lower case; "Up" with a capital is not known.
    EXPECT_FALSE(AdjustOpFromName(QStringLiteral("Up")).has_value());

    TPipSetup setup = InitialPipSetup();
    setup[1] = Pip(100, 100, 640, 360);
    // PIP 2 is setup[1]; Left and Up by 10 move it from 100,100 to 90,90.
    ApplyAdjustOp(AdjustOp::Left, setup, 2, 10, AdjustMode::Externo, kHd);
    ApplyAdjustOp(AdjustOp::Up, setup, 2, 10, AdjustMode::Externo, kHd);
    EXPECT_EQ(Place(setup[1]), (Rect{90, 90, 640, 360}));
}
