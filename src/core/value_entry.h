#pragma once
// What the operator may type for a place or a size, besides a plain number: a share of the picture
// ("50%"), a change of the value shown ("+10", "-10") and whole-number arithmetic ("960/2",
// "1920-480", "(1920-2*40)/3", "50%-240"), read into the value to store or the reason it cannot
// be.
//
// - A text that starts with "+" or "-" changes the current value by the rest: "-10+4" is the
//   current value minus 6. A negative value is written as a sum, "0-100", or in parentheses,
//   "(-100)".
// - "%" after a number or a parenthesis takes that many hundredths of the reference: the video's
//   width for a horizontal value, its height for a vertical one.
// - + - * / and parentheses with the usual precedence; "×", "÷" and "−" are taken for *, / and -.
//   Only whole numbers are typed; blanks are ignored.
// - The arithmetic is exact (fractions are kept), and the result is rounded once, at the end, to
//   the nearest whole number with halves away from zero, as MulDiv rounds everywhere else in the
//   layout: "1000/3*3" is 1000, "5/2" is 3, "0-5/2" is -3, "50%" of 1081 is 541.
// - Every number typed and the result must fit in 32 bits (-2147483648 .. 2147483647).

#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

enum class ValueEntryFault {
    None,
    Empty,          // nothing but blanks
    Syntax,         // not a number, a share or a sum: a stray sign, letter or parenthesis
    NotWhole,       // a decimal point or comma: only whole numbers are taken
    DivisionByZero, // a division by something that comes to zero
    OutOfRange,     // a number typed, or the result, beyond 32 bits
    NoReference,    // "%" while the video's size is not known yet
};

struct ValueEntryResult {
    std::optional<std::int32_t> value; // set when the text gives a value
    ValueEntryFault fault = ValueEntryFault::None;
    QString reason; // why there is no value, one short line for the operator; empty with a value
    bool Ok() const { return value.has_value(); }
};

// Reads `text` for a value that is now `current`; `reference` is the length "%" takes its share of
// (0 or less: not known). A pure function: the same text, value and reference give the same result.
ValueEntryResult ParseValueEntry(const QString& text, std::int32_t current, std::int32_t reference);

} // namespace quorvel
