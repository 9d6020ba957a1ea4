// A layout converted to another video size, value by value.

#include <gtest/gtest.h>

#include <cstring>

#include "core/scale_layout.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using test::ShownPip;
using test::WithCrop;

namespace {

// Holds a PIP's place and size, its crop edges and its border width, in the order that the brace
// lists of kCases give them.
struct Geometry {
    int x, y, w, h;
    int left, top, right, bottom;
    int border;
};

// Builds an entry where each field that scaling must leave alone holds a fixed value other than
// zero, padding included. The byte comparison below then notices if ScaleEntry touches any of
// them.
TPipEntry Entry(const Geometry& g) {
    TPipEntry e = WithCrop(ShownPip(g.x, g.y, g.w, g.h, 3), g.left, g.top, g.right, g.bottom);
    e.Border = g.border;
    e.BorderColor = 0x00336699;
    e.PIPType = 12;
    e.ProfileIndex = 5;
    SetShortStringText(e.BackFile, QStringLiteral("C:\\fundo.png"));
    e.Padding[1] = 0x5A;
    return e;
}

// The what text is printed when a case fails.
struct Case {
    const char* what;
    VideoSize from;
    VideoSize to;
    Geometry in;
    Geometry out;
};

// Place and size are scaled as edges and then differenced, not as sizes. In the first case x −3
// becomes −1.5 → −2 and the right edge 7 becomes 3.5 → 4, so the width is 6, not 5. That case's
// crop also keeps 7, 9 and 11, so a crop holding the marker is left whole. In the last case the
// border 3 becomes 6, which is 3 × 1080 / 576 = 5.625 rounded, not the 8 that the width ratio
// would give.
const Case kCases[] = {
    {"halves away from zero, a negative start, the unset crop stays, a border of 1",
     {1920, 1080},
     {960, 540},
     {-3, 5, 10, 4, 7, 9, 11, kUnsetMarker, 1},
     {-2, 3, 6, 2, 7, 9, 11, kUnsetMarker, 1}},
    {"off the picture, the crop and the border scale",
     {1920, 1080},
     {1280, 720},
     {2000, -200, 100, 100, 0, 0, 1920, 1080, 6},
     {1333, -133, 67, 66, 0, 0, 1280, 720, 4}},
    {"a border that would vanish stays 1",
     {1920, 1080},
     {640, 360},
     {0, 0, 1920, 1080, 0, 0, 1920, 1080, 1},
     {0, 0, 640, 360, 0, 0, 640, 360, 1}},
    {"no border stays none",
     {1920, 1080},
     {640, 360},
     {30, 30, 300, 300, 0, 0, 1920, 1080, 0},
     {10, 10, 100, 100, 0, 0, 640, 360, 0}},
    {"odd sizes, up",
     {720, 576},
     {1920, 1080},
     {360, 288, 360, 288, 1, 1, 719, 575, 3},
     {960, 540, 960, 540, 3, 2, 1917, 1078, 6}},
};

TEST(ScaleLayout, EachValueScalesExactlyAndEveryOtherByteStays) {
    for (const Case& c : kCases) {
        TPipEntry e = Entry(c.in);
        ScaleEntry(e, c.from, c.to);
        const TPipEntry expected = Entry(c.out);
        // Four copies of the entry make up a record for Bytes. Comparing bytes rather than named
        // fields also covers padding and every field no expectation names.
        EXPECT_EQ(test::Bytes({e, e, e, e}), test::Bytes({expected, expected, expected, expected}))
            << c.what << ": got " << e.PosX << "," << e.PosY << " " << e.Width << "x" << e.Height
            << " crop " << e.RecLeft << "," << e.RecTop << "," << e.RecRight << "," << e.RecBottom
            << " border " << e.Border;
    }
}

TEST(ScaleLayout, PipsThatTouchedStillTouch) {
    // 641 + 639 pixels across 1920: scaled sizes alone would leave a gap or an overlap at 1366.
    TPipSetup setup = InitialPipSetup();
    setup[0] = ShownPip(0, 0, 641, 360);
    setup[1] = ShownPip(641, 0, 639, 360);
    setup[2] = ShownPip(1280, 0, 640, 360);
    ScaleLayout(setup, {1920, 1080}, {1366, 768});
    EXPECT_EQ(setup[0].PosX + setup[0].Width, setup[1].PosX);
    EXPECT_EQ(setup[1].PosX + setup[1].Width, setup[2].PosX);
    EXPECT_EQ(setup[2].PosX + setup[2].Width, 1366);
    EXPECT_EQ(setup[0].Width, 456); // 641 * 1366 / 1920 = 456.04
    // 455 is 911 − 456, because the shared edge at 1280 maps to 910.67 and rounds to 911.
    EXPECT_EQ(setup[1].Width, 455);
}

TEST(ScaleLayout, ValuesBeyondThirtyTwoBitsAreHeldAtTheLimit) {
    // Doubled, the left edge is 4,000,000,000 and the right edge 8,000,000,000, both past the
    // 32-bit limit.
    TPipEntry e = Entry({2'000'000'000, 0, 2'000'000'000, 10, 0, 0, 1920, 1080, 1});
    ScaleEntry(e, {1920, 1080}, {3840, 2160});
    EXPECT_EQ(e.PosX, 2147483647);
    EXPECT_EQ(e.Width, 0); // both edges held at the limit
    // The crop, well inside the limit, still scales normally.
    EXPECT_EQ(e.RecRight, 3840);
}

} // namespace
