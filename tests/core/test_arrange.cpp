// Aligning, distributing and sizing several PIPs: the arithmetic, on a table of layouts.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "core/arrange.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr VideoSize kHd{1920, 1080};
using A = ArrangeCommand;

TPipEntry Pip(int x, int y, int w, int h, bool visible = true) {
    TPipEntry e = WithCrop(ShownPip(x, y, w, h, 2), 10, 20, 1900, 1000);
    e.Visible = visible ? 1 : 0;
    e.Border = 3;
    e.Padding[1] = 0x5A; // a byte no command may touch
    return e;
}

// Place and size of the four PIPs: x, y, width, height each.
using Places = std::array<std::array<int, 4>, kPipCount>;

Places PlacesOf(const TPipSetup& s) {
    Places p{};
    for (std::size_t i = 0; i < kPipCount; ++i) {
        p[i] = {s[i].PosX, s[i].PosY, s[i].Width, s[i].Height};
    }
    return p;
}

// PIP 1 at 100,100 200x100; PIP 2 at 500,300 301x151 (odd sizes); PIP 3 partly off the picture at
// -50,-20; PIP 4 hidden, beyond the right edge.
TPipSetup Scene() {
    return {Pip(100, 100, 200, 100), Pip(500, 300, 301, 151), Pip(-50, -20, 120, 80),
            Pip(2000, 900, 100, 100, false)};
}

struct Case {
    const char* what;
    std::vector<int> pips;
    ArrangeCommand command;
    Places expected;
    TPipSetup start = Scene();
    VideoSize video = kHd;
};

} // namespace

TEST(Arrange, MovesAndSizesTheSelectedPipsAndNothingElse) {
    const std::array<int, 4> p1{100, 100, 200, 100}, p2{500, 300, 301, 151}, p3{-50, -20, 120, 80},
        p4{2000, 900, 100, 100};
    const std::vector<Case> cases = {
        // Several PIPs: against the bounds of the selection, not the picture.
        {"left, two", {1, 2}, A::AlignLeft, {{p1, {100, 300, 301, 151}, p3, p4}}},
        {"left, three with one off the picture",
         {2, 3, 1},
         A::AlignLeft,
         {{{-50, 100, 200, 100}, {-50, 300, 301, 151}, p3, p4}}},
        {"right", {1, 2}, A::AlignRight, {{{601, 100, 200, 100}, p2, p3, p4}}},
        {"top", {2, 3}, A::AlignTop, {{p1, {500, -20, 301, 151}, p3, p4}}},
        {"bottom", {1, 3}, A::AlignBottom, {{p1, p2, {-50, 120, 120, 80}, p4}}},
        // 100..801 is 701 wide: PIP 1 (200) at 100 + 250, PIP 2 (301) at 100 + 200.
        {"centre horizontally, odd leftover",
         {1, 2},
         A::CenterHorizontal,
         {{{350, 100, 200, 100}, {300, 300, 301, 151}, p3, p4}}},
        // -20..200 is 220 high: PIP 1 (100) at -20 + 60; PIP 3 (80) at -20 + 70.
        {"centre vertically, negative bounds",
         {1, 3},
         A::CenterVertical,
         {{{100, 40, 200, 100}, p2, {-50, 50, 120, 80}, p4}}},
        // A hidden PIP in the selection is arranged like the others and counts in the bounds.
        {"hidden PIP in the selection",
         {4, 1},
         A::AlignTop,
         {{{100, 100, 200, 100}, p2, p3, {2000, 100, 100, 100}}}},
        {"the same PIP twice counts once",
         {1, 1},
         A::AlignRight,
         {{{1720, 100, 200, 100}, p2, p3, p4}}},

        // One PIP: against the picture.
        {"one, left", {3}, A::AlignLeft, {{p1, p2, {0, -20, 120, 80}, p4}}},
        {"one, right", {2}, A::AlignRight, {{p1, {1619, 300, 301, 151}, p3, p4}}},
        {"one, bottom", {4}, A::AlignBottom, {{p1, p2, p3, {2000, 980, 100, 100}}}},
        // (1920 - 301) / 2 = 809.5: the left pixel; (1080 - 151) / 2 = 464.5: the top one.
        {"one, centre horizontally",
         {2},
         A::CenterHorizontal,
         {{p1, {809, 300, 301, 151}, p3, p4}}},
        {"one, centre vertically", {2}, A::CenterVertical, {{p1, {500, 464, 301, 151}, p3, p4}}},

        // Distributing: sorted by the left edge, PIP 3 (-50..70) and PIP 4 (2000..2100) stay.
        // Free: 2150 - 120 - 200 - 301 - 100 = 1429 in three gaps: 477, 476, 476.
        {"distribute horizontally, remainder to the first gap",
         {4, 1, 2, 3},
         A::DistributeHorizontal,
         {{{547, 100, 200, 100}, {1223, 300, 301, 151}, p3, p4}}},
        // Top edges: PIP 3 -20, PIP 1 100, PIP 2 300. Free: 451 + 20 - 80 - 100 - 151 = 140.
        {"distribute vertically",
         {1, 2, 3},
         A::DistributeVertical,
         {{{100, 130, 200, 100}, p2, p3, p4}}},
        // PIP 2 is wider than the space: -50..401 less 620 leaves -169, gaps of -84 and -85.
        {"distribute with overlaps",
         {1, 2, 3},
         A::DistributeHorizontal,
         {{{-50, 0, 120, 100}, {-14, 0, 400, 100}, {301, 0, 100, 100}, {0, 0, 0, 0}}},
         {Pip(-50, 0, 120, 100), Pip(60, 0, 400, 100), Pip(301, 0, 100, 100), Pip(0, 0, 0, 0)}},
        // Equal left edges: the lower PIP number comes first and stays; gaps of 101 and 100.
        {"distribute with a tie",
         {3, 2, 1},
         A::DistributeHorizontal,
         {{{0, 0, 100, 10}, {201, 0, 100, 10}, {401, 0, 90, 10}, {0, 0, 0, 0}}},
         {Pip(0, 0, 100, 10), Pip(0, 0, 100, 10), Pip(401, 0, 90, 10), Pip(0, 0, 0, 0)}},

        // The same size: the first selected is the reference; the left and top edges stay.
        {"same width",
         {2, 1, 3},
         A::SameWidth,
         {{{100, 100, 301, 100}, p2, {-50, -20, 301, 80}, p4}}},
        {"same height", {3, 4}, A::SameHeight, {{p1, p2, p3, {2000, 900, 100, 80}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TPipSetup> out = Arrange(c.start, c.pips, c.command, c.video);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(PlacesOf(*out), c.expected);
        for (std::size_t i = 0; i < kPipCount; ++i) {
            // Everything but the place and size is the start's, byte for byte.
            TPipEntry same = (*out)[i];
            same.PosX = c.start[i].PosX;
            same.PosY = c.start[i].PosY;
            same.Width = c.start[i].Width;
            same.Height = c.start[i].Height;
            EXPECT_EQ(std::memcmp(&same, &c.start[i], sizeof(TPipEntry)), 0) << "PIP " << i + 1;
        }
    }
}

TEST(Arrange, DistributedGapsAreEqualToThePixelAndTheEndsStay) {
    // Every free space from -7 to 7 over three gaps: the gaps differ by at most one pixel, the
    // wider ones come first, and the outermost PIPs never move.
    for (int free = -7; free <= 7; ++free) {
        SCOPED_TRACE(free);
        const TPipSetup start{Pip(0, 0, 10, 10), Pip(3, 0, 11, 10), Pip(5, 0, 9, 10),
                              Pip(30 + free, 0, 13, 10)};
        const std::optional<TPipSetup> out =
            Arrange(start, std::vector{1, 2, 3, 4}, A::DistributeHorizontal, kHd);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ((*out)[0].PosX, 0);
        EXPECT_EQ((*out)[3].PosX, 30 + free);
        std::vector<int> gaps;
        for (std::size_t i = 1; i < kPipCount; ++i) {
            gaps.push_back((*out)[i].PosX - ((*out)[i - 1].PosX + (*out)[i - 1].Width));
        }
        EXPECT_EQ(gaps[0] + gaps[1] + gaps[2], free);
        EXPECT_GE(gaps[0], gaps[1]);
        EXPECT_GE(gaps[1], gaps[2]);
        EXPECT_LE(gaps[0] - gaps[2], 1);
    }
}

TEST(Arrange, RefusesWhatItCannotDo) {
    const TPipSetup s = Scene();
    struct Refusal {
        const char* what;
        std::vector<int> pips;
        ArrangeCommand command;
        VideoSize video;
    };
    const Refusal refusals[] = {
        {"nothing selected", {}, A::AlignLeft, kHd},
        {"two to distribute", {1, 2}, A::DistributeHorizontal, kHd},
        {"three names, two PIPs", {1, 2, 1}, A::DistributeVertical, kHd},
        {"one for the same size", {2}, A::SameWidth, kHd},
        {"one against an unknown picture", {1}, A::AlignRight, {0, 0}},
        {"PIP 0", {0, 1}, A::AlignLeft, kHd},
        {"PIP 5", {1, 5}, A::AlignLeft, kHd},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(Arrange(s, r.pips, r.command, r.video).has_value());
    }
    // Several PIPs align among themselves without knowing the picture.
    EXPECT_TRUE(Arrange(s, std::vector{1, 2}, A::AlignRight, {0, 0}).has_value());
    EXPECT_EQ(MinimumSelection(A::CenterVertical), 1);
    EXPECT_EQ(MinimumSelection(A::SameHeight), 2);
    EXPECT_EQ(MinimumSelection(A::DistributeHorizontal), 3);
}

TEST(Arrange, ExtremeValuesStayInTheField) {
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    constexpr int kMin = std::numeric_limits<std::int32_t>::min();
    const TPipSetup s{Pip(kMax - 10, 0, kMax, 10), Pip(kMin, kMin, 100, kMax), Pip(0, 0, 10, 10),
                      Pip(0, 0, 0, 0)};
    // The bounds reach past the field: the right edges are put where the field ends.
    const std::optional<TPipSetup> right = Arrange(s, std::vector{1, 2}, A::AlignRight, kHd);
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ((*right)[0].PosX, kMax - 10);
    EXPECT_EQ((*right)[1].PosX, kMax);
    const std::optional<TPipSetup> spread =
        Arrange(s, std::vector{1, 2, 3}, A::DistributeVertical, kHd);
    ASSERT_TRUE(spread.has_value());
    EXPECT_EQ((*spread)[1].PosY, kMin); // the topmost stays
}
