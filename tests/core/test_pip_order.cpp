// PIPs changing places: whole records move, the layout's own values stay in entry 0.

#include <gtest/gtest.h>

#include <cstring>

#include "core/pip_order.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using test::Bytes;
using test::Place;
using test::Rect;
using test::ShownPip;
using test::WithCrop;

namespace {

// Four PIPs told apart by every value, entry 0 with the layout's values.
TPipSetup FourPips() {
    // All four entries are overwritten, entry 0 included, so each carries its own layout values.
    TPipSetup s = InitialPipSetup();
    for (int i = 0; i < 4; ++i) {
        // Every field differs with i, so a swap of the wrong entry or field shows in the
        // comparisons.
        TPipEntry e = WithCrop(ShownPip(100 * i, 10 * i, 320 + i, 180 + i, i + 1), i, i, 640, 360);
        e.Border = i + 2;
        e.BorderColor = 0x00102030u + static_cast<unsigned>(i);
        e.Padding[0] = static_cast<std::uint8_t>(0xA0 + i);
        e.ProfileIndex = 10 + i;
        e.PIPType = 20 + i;
        SetShortStringText(e.BackFile, QStringLiteral("fundo%1.png").arg(i));
        SetShortStringText(e.FrontFile, QStringLiteral("frente%1.png").arg(i));
        s[static_cast<std::size_t>(i)] = e;
    }
    // PIP 3 is hidden so that visibility is also seen to move.
    s[2].Visible = 0;
    return s;
}

// Everything of an entry but the layout's values, as bytes.
QByteArray PipOwnBytes(TPipEntry e) {
    // The layout's fields are cleared, then the entry goes through a one-entry record and only its
    // first kPipEntrySize bytes are kept.
    e.ProfileIndex = 0;
    e.PIPType = 0;
    e.BackFile = {};
    e.FrontFile = {};
    TPipSetup one = InitialPipSetup();
    one[0] = e;
    return Bytes(one).left(static_cast<qsizetype>(kPipEntrySize));
}

struct LayoutValues {
    std::int32_t profile, type;
    QString back, front;
    friend bool operator==(const LayoutValues&, const LayoutValues&) = default;
};
LayoutValues LayoutOf(const TPipEntry& e) {
    return {e.ProfileIndex, e.PIPType, ShortStringText(e.BackFile), ShortStringText(e.FrontFile)};
}

TEST(PipOrder, SwapMovesWholePipsButNotTheLayoutValues) {
    struct Case {
        int a, b;
    };
    for (const Case c : {Case{1, 2}, Case{1, 4}, Case{3, 2}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.a << " <-> " << c.b);
        const TPipSetup before = FourPips();
        TPipSetup after = before;
        SwapPips(after, c.a, c.b);
        const auto at = [](int pip) { return static_cast<std::size_t>(pip - 1); };
        // The PIPs' own bytes trade places while profile, type and file names stay at each entry
        // index.
        EXPECT_EQ(PipOwnBytes(after[at(c.a)]), PipOwnBytes(before[at(c.b)]));
        EXPECT_EQ(PipOwnBytes(after[at(c.b)]), PipOwnBytes(before[at(c.a)]));
        for (std::size_t i = 0; i < kPipCount; ++i) {
            EXPECT_EQ(LayoutOf(after[i]), LayoutOf(before[i])) << "entry " << i;
        }
        // Swapping back gives the record back byte for byte.
        SwapPips(after, c.b, c.a);
        EXPECT_EQ(Bytes(after), Bytes(before));
    }
}

TEST(PipOrder, NumbersOutOfRangeOrTheSamePipChangeNothing) {
    const TPipSetup before = FourPips();
    // 0, 5 and -1 are out of range and 2 with 2 names one PIP; both swap functions must leave
    // every byte.
    for (const auto& [a, b] : {std::pair{0, 1}, {1, 5}, {2, 2}, {-1, 3}}) {
        TPipSetup after = before;
        SwapPips(after, a, b);
        SwapPipInputs(after, a, b);
        EXPECT_EQ(Bytes(after), Bytes(before)) << a << ", " << b;
    }
}

TEST(PipOrder, SwappingInputsLeavesEverythingElse) {
    TPipSetup s = FourPips();
    // Only InputIndex trades; PIP 1 keeps its place and PIP 3 stays hidden.
    SwapPipInputs(s, 1, 3);
    EXPECT_EQ(s[0].InputIndex, 3);
    EXPECT_EQ(s[2].InputIndex, 1);
    EXPECT_EQ(Place(s[0]), (Rect{0, 0, 320, 180}));
    EXPECT_EQ(s[2].Visible, 0);
}

TEST(PipOrder, ForwardAndBackwardStopAtTheEnds) {
    struct Case {
        int pip;
        bool forward;
        int becomes;
    };
    for (const Case c : {Case{1, true, 2}, Case{3, true, 4}, Case{4, true, 4}, Case{4, false, 3},
                         Case{2, false, 1}, Case{1, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "PIP " << c.pip << (c.forward ? " forward" : " back"));
        const TPipSetup before = FourPips();
        TPipSetup after = before;
        // Both give the PIP's new number; at an end it stays and the record must be unchanged.
        const int now = c.forward ? BringPipForward(after, c.pip) : SendPipBackward(after, c.pip);
        EXPECT_EQ(now, c.becomes);
        const auto at = [](int pip) { return static_cast<std::size_t>(pip - 1); };
        // The PIP's place travels with it to its new index.
        EXPECT_EQ(Place(after[at(now)]), Place(before[at(c.pip)]));
        if (now == c.pip) {
            EXPECT_EQ(Bytes(after), Bytes(before));
        }
    }
}

} // namespace
