// What a place or size typed in the grid comes to: plain numbers, shares of the picture, changes of
// the current value and sums, and the texts that give no value, each with its reason.

#include <gtest/gtest.h>

#include <ostream>

#include "core/value_entry.h"

using namespace quorvel;

namespace {

// The value that a text beginning with a sign changes; the Good cases with + or − expect results
// counted from 480.
constexpr std::int32_t kCurrent = 480;
// The reference for most share cases, used as a width.
constexpr std::int32_t kWidth = 1920;

// One accepted text. The reference is the width or height that a share (%) is taken of, and 0
// where the text needs none.
struct Good {
    const char* text;
    std::int32_t reference;
    std::int32_t expected;
};

// Lets gtest print a case readably in failure messages instead of as raw bytes.
void PrintTo(const Good& c, std::ostream* os) {
    *os << '"' << c.text << "\" of " << c.reference << " -> " << c.expected;
}

class ValueEntryGood : public testing::TestWithParam<Good> {};

// An accepted text must also leave the fault as None and the reason empty, not only give a value.
TEST_P(ValueEntryGood, GivesTheValue) {
    const Good& c = GetParam();
    const ValueEntryResult r = ParseValueEntry(QString::fromUtf8(c.text), kCurrent, c.reference);
    ASSERT_TRUE(r.Ok()) << c.text << ": " << r.reason.toStdString();
    EXPECT_EQ(*r.value, c.expected) << c.text;
    EXPECT_EQ(r.fault, ValueEntryFault::None);
    EXPECT_TRUE(r.reason.isEmpty());
}

// Rounding happens once, at the end, half away from zero: 33% of 1080 is 356.4 → 356, and 0−5/2 is
// −2.5 → −3. 2147483647*2/2 goes beyond 32 bits on the way and is still accepted. A change is
// added before rounding: −1/2 gives 480 − 0.5 = 479.5 → 480, and +10% of 1920 gives 480 + 192 =
// 672.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEntryGood,
    testing::Values(
        // Plain numbers, as before; a number needs no video size.
        Good{"0", 0, 0}, Good{"1300", kWidth, 1300}, Good{"  960 ", 0, 960},
        Good{"2147483647", 0, 2147483647},
        // Shares of the reference (the video's width or height), rounded half away from zero.
        Good{"50%", kWidth, 960}, Good{"50%", 1080, 540}, Good{"25 %", kWidth, 480},
        Good{"100%", 1080, 1080}, Good{"0%", kWidth, 0}, Good{"33%", 1080, 356}, // 356.4
        Good{"50%", 1081, 541},                                                  // 540.5
        Good{"150%", kWidth, 2880}, Good{"(100/3)%", 1080, 360},
        Good{"50%-240", kWidth, 720}, // centres a 480-wide PIP
        // A change of the current value (480).
        Good{"+10", 0, 490}, Good{"-10", 0, 470}, Good{"- 10", 0, 470}, Good{"-10+4", 0, 474},
        Good{"+0", 0, 480}, Good{"-480", 0, 0}, Good{"-500", 0, -20}, Good{"+10%", kWidth, 672},
        Good{"-(5*2)", 0, 470}, Good{"\u221210", 0, 470}, // the typographic minus
        Good{"-1/2", 0, 480},                             // 479.5: the change joins first
        // Arithmetic, with precedence and parentheses.
        Good{"960/2", 0, 480}, Good{"1920-480", 0, 1440}, Good{"2*3+4", 0, 10},
        Good{"2+3*4", 0, 14}, Good{"(2+3)*4", 0, 20}, Good{"(1920-2*40)/3", 0, 613}, // 613.33
        Good{"1000/3*3", 0, 1000}, // exact until the end
        Good{"5/2", 0, 3}, Good{"7/2", 0, 4}, Good{"0-5/2", 0, -3}, Good{"0-7/2", 0, -4},
        Good{"10/4", 0, 3}, Good{"0-10/4", 0, -3}, Good{"1/3", 0, 0}, Good{"2/3", 0, 1},
        Good{"(-100)", 0, -100}, Good{"0-100", 0, -100}, Good{"2*-3", 0, -6},
        Good{"((((7))))", 0, 7}, Good{"1920\u00F72", 0, 960}, Good{"3\u00D7160", 0, 480},
        Good{"0-2147483647-1", 0, -2147483647 - 1}, // the lowest 32-bit value
        Good{"2147483647*2/2", 0, 2147483647},      // exact in between
        Good{"2147483647*2147483647/2147483647", 0, 2147483647}));

// One refused text and the fault it must give. Each case carries its own current value, so a
// change can be pushed past either 32-bit limit.
struct Bad {
    const char* text;
    std::int32_t current;
    std::int32_t reference;
    ValueEntryFault fault;
    const char* reasonHas; // a part of the reason the operator reads
};

void PrintTo(const Bad& c, std::ostream* os) {
    *os << '"' << c.text << "\" from " << c.current << ", of " << c.reference << ": "
        << c.reasonHas;
}

class ValueEntryBad : public testing::TestWithParam<Bad> {};

// value_or(0) only serves to print a value that a refused text should not have given.
TEST_P(ValueEntryBad, GivesNoValueAndSaysWhy) {
    const Bad& c = GetParam();
    const ValueEntryResult r = ParseValueEntry(QString::fromUtf8(c.text), c.current, c.reference);
    EXPECT_FALSE(r.Ok()) << c.text << " gave " << r.value.value_or(0);
    EXPECT_EQ(r.fault, c.fault) << c.text;
    // Only a fragment of the reason is checked, so the rest of the wording may vary.
    EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reasonHas)))
        << c.text << ": " << r.reason.toStdString();
}

// Positions count characters from 1, spaces included: the p of 12px and the second 5 of 5 5 are
// both at 3. A reference of 0 or below refuses any share, and division by zero is reported even
// under a %, as in 10/0%.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueEntryBad,
    testing::Values(
        Bad{"", kCurrent, kWidth, ValueEntryFault::Empty, "nada"},
        Bad{"   ", kCurrent, kWidth, ValueEntryFault::Empty, "nada"},
        Bad{"abc", kCurrent, kWidth, ValueEntryFault::Syntax, "“a” inesperado na posição 1"},
        Bad{"12px", kCurrent, kWidth, ValueEntryFault::Syntax, "“p” inesperado na posição 3"},
        Bad{"5 5", kCurrent, kWidth, ValueEntryFault::Syntax, "posição 3"},
        Bad{"+", kCurrent, kWidth, ValueEntryFault::Syntax, "falta um número no fim"},
        Bad{"960/", kCurrent, kWidth, ValueEntryFault::Syntax, "falta um número no fim"},
        Bad{"2**3", kCurrent, kWidth, ValueEntryFault::Syntax, "“*” inesperado na posição 3"},
        Bad{"%", kCurrent, kWidth, ValueEntryFault::Syntax, "“%” inesperado"},
        Bad{"50%%", kCurrent, kWidth, ValueEntryFault::Syntax, "“%” inesperado"},
        Bad{"(1+2", kCurrent, kWidth, ValueEntryFault::Syntax, "falta fechar um parêntese"},
        Bad{"(1+2 3)", kCurrent, kWidth, ValueEntryFault::Syntax, "“3” inesperado"},
        Bad{"1+2)", kCurrent, kWidth, ValueEntryFault::Syntax, "não foi aberto"},
        Bad{"()", kCurrent, kWidth, ValueEntryFault::Syntax, "“)” inesperado"},
        Bad{"0x10", kCurrent, kWidth, ValueEntryFault::Syntax, "“x” inesperado"},
        Bad{"1.5", kCurrent, kWidth, ValueEntryFault::NotWhole, "inteiros"},
        Bad{"12,5%", kCurrent, kWidth, ValueEntryFault::NotWhole, "inteiros"},
        Bad{"1/0", kCurrent, kWidth, ValueEntryFault::DivisionByZero, "divisão por zero"},
        Bad{"960/(2-2)", kCurrent, kWidth, ValueEntryFault::DivisionByZero, "divisão por zero"},
        Bad{"10/0%", kCurrent, kWidth, ValueEntryFault::DivisionByZero, "divisão por zero"},
        Bad{"2147483648", kCurrent, kWidth, ValueEntryFault::OutOfRange, "2147483647"},
        Bad{"99999999999", kCurrent, kWidth, ValueEntryFault::OutOfRange, "grande demais"},
        Bad{"2147483647+1", kCurrent, kWidth, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"0-2147483647-2", kCurrent, kWidth, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"65536*65536", kCurrent, kWidth, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"+1", 2147483647, kWidth, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"-1", -2147483647 - 1, kWidth, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"2147483647*2147483647*2147483647", kCurrent, kWidth, ValueEntryFault::OutOfRange,
            "32 bits"},
        Bad{"2147483647%", kCurrent, 2147483647, ValueEntryFault::OutOfRange, "32 bits"},
        Bad{"50%", kCurrent, 0, ValueEntryFault::NoReference, "tamanho do vídeo"},
        Bad{"+10%", kCurrent, -1, ValueEntryFault::NoReference, "tamanho do vídeo"}));

// Nesting far beyond any sum typed is refused, not followed until the stack runs out.
TEST(ValueEntry, DeepNestingIsRefusedWithAReason) {
    // The texts go 5000 deep in two ways: nested parentheses, and a run of 5000 minus signs
    // between two ones.
    for (const QString& text : {QString(5000, u'(') + u'1' + QString(5000, u')'),
                                QStringLiteral("1") + QString(5000, u'-') + u'1'}) {
        const ValueEntryResult r = ParseValueEntry(text, kCurrent, kWidth);
        EXPECT_FALSE(r.Ok());
        // The depth limit is reported as a Syntax fault, not as a fault of its own.
        EXPECT_EQ(r.fault, ValueEntryFault::Syntax);
        EXPECT_FALSE(r.reason.isEmpty());
    }
}

} // namespace
