/*
 * Turns typed text into one 32-bit value. EntryParser walks the trimmed text with a single cursor,
 * descending from Sum through Product and Factor to Number, Parenthesis and Share. It carries
 * every intermediate result as an exact reduced fraction, and each 64-bit step is checked for
 * overflow. A failure records its fault and message and returns nullopt, which every caller passes
 * up. ParseValueEntry then adds the current value for a text that starts with a sign, rounds once
 * and checks the 32-bit range.
 */
#include "core/value_entry.h"

#include <limits>
#include <numeric>

namespace quorvel {

namespace {

// Deeper nesting than any sum an operator types; it also bounds the parser's recursion.
constexpr int kMaxDepth = 64;

// An exact value: num / den with den > 0 and no common factor.
struct Fraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// m_pos is the cursor that every method reads and advances. The parser keeps a reference to the
// text, so the text must outlive it.
class EntryParser {
public:
    EntryParser(const QString& text, std::int32_t reference)
        : m_text(text)
        , m_reference(reference) {}

    // The whole text as one expression; nullopt with the fault set otherwise.
    std::optional<Fraction> Whole() {
        // Sum leaves the first character it cannot use unread, so anything left after blanks is an
        // error. In "(1))" the Sum stops before the second ")", which was never opened.
        const std::optional<Fraction> value = Sum();
        if (value && !Failed()) {
            SkipBlanks();
            if (m_pos < m_text.size()) {
                const QChar c = m_text[m_pos];
                return Fail(ValueEntryFault::Syntax,
                            c == u')'
                                ? QStringLiteral("um “)” fecha um parêntese que não foi aberto")
                                : Unexpected());
            }
        }
        return Failed() ? std::nullopt : value;
    }

    ValueEntryFault Fault() const { return m_fault; }
    const QString& Reason() const { return m_reason; }

    // A fault found by the caller, with the same wording.
    std::nullopt_t Fail(ValueEntryFault fault, const QString& reason) {
        // Only the first fault is kept. A later call, such as ParseValueEntry's own range fault,
        // is recorded only when parsing found none.
        if (m_fault == ValueEntryFault::None) {
            m_fault = fault;
            m_reason = reason;
        }
        return std::nullopt;
    }

private:
    bool Failed() const { return m_fault != ValueEntryFault::None; }

    void SkipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            ++m_pos;
        }
    }

    // The next character, with the typographic signs taken for the plain ones; 0 at the end.
    char16_t Peek() {
        SkipBlanks();
        if (m_pos >= m_text.size()) {
            return 0;
        }
        // Peek skips blanks but does not consume the character. Number reads digits straight from
        // m_text, so a blank ends a number: in "1 2" the 1 is read and Whole reports the 2 as
        // unexpected at position 3.
        switch (const char16_t c = m_text[m_pos].unicode()) {
        case u'\u2212': // minus sign
            return u'-';
        case u'\u00D7': // multiplication sign
            return u'*';
        case u'\u00F7': // division sign
            return u'/';
        default:
            return c;
        }
    }

    QString Unexpected() const {
        return QStringLiteral("“%1” inesperado na posição %2")
            .arg(QString(m_text[m_pos]), QString::number(m_pos + 1));
    }

    // In "5+" the cursor is past the text here, so the end-of-text message is given rather than an
    // unexpected character.
    std::nullopt_t MissingNumber() {
        if (m_pos >= m_text.size()) {
            return Fail(ValueEntryFault::Syntax, QStringLiteral("falta um número no fim"));
        }
        return Fail(ValueEntryFault::Syntax, Unexpected());
    }

    std::nullopt_t TooLarge() {
        return Fail(ValueEntryFault::OutOfRange,
                    QStringLiteral("a conta passa do que um número de 32 bits guarda"));
    }

    // The sign moves into the numerator and the gcd reduces both parts, so Make(4, -6) gives -2/3
    // and any zero gives 0/1. The int64 minimum is refused because its negation cannot be
    // represented.
    std::optional<Fraction> Make(std::int64_t num, std::int64_t den) {
        if (den < 0) {
            if (num == std::numeric_limits<std::int64_t>::min() ||
                den == std::numeric_limits<std::int64_t>::min()) {
                return TooLarge();
            }
            num = -num;
            den = -den;
        }
        if (num == std::numeric_limits<std::int64_t>::min()) {
            return TooLarge(); // std::gcd cannot take it
        }
        const std::int64_t g = std::gcd(num, den);
        return Fraction{num / g, den / g};
    }

    std::optional<Fraction> Add(Fraction a, Fraction b, bool subtract) {
        std::int64_t left = 0;
        std::int64_t right = 0;
        std::int64_t num = 0;
        std::int64_t den = 0;
        // a/b ± c/d is (a·d ± c·b) / (b·d), with every product and the sum checked first. For
        // example, 1/2 + 1/3 gives (3 + 2) / 6, which is 5/6.
        if (__builtin_mul_overflow(a.num, b.den, &left) ||
            __builtin_mul_overflow(b.num, a.den, &right) ||
            (subtract ? __builtin_sub_overflow(left, right, &num)
                      : __builtin_add_overflow(left, right, &num)) ||
            __builtin_mul_overflow(a.den, b.den, &den)) {
            return TooLarge();
        }
        return Make(num, den);
    }

    std::optional<Fraction> Multiply(Fraction a, Fraction b) {
        // Cross-cancelling first keeps the products as small as they can be.
        // (the denominators are at least 1, so neither divisor is 0).
        const std::int64_t g1 = std::gcd(a.num, b.den);
        const std::int64_t g2 = std::gcd(b.num, a.den);
        std::int64_t num = 0;
        std::int64_t den = 0;
        // For 2/3 × 3/4, g1 = gcd(2, 4) = 2 and g2 = gcd(3, 3) = 3, so the products are 1 × 1 over
        // 1 × 2, giving 1/2.
        if (__builtin_mul_overflow(a.num / g1, b.num / g2, &num) ||
            __builtin_mul_overflow(a.den / g2, b.den / g1, &den)) {
            return TooLarge();
        }
        return Make(num, den);
    }

    std::optional<Fraction> Divide(Fraction a, Fraction b) {
        // The zero test comes before inverting. Inverting through Make puts a negative divisor's
        // sign on top, so -2 becomes -1/2.
        if (b.num == 0) {
            return Fail(ValueEntryFault::DivisionByZero, QStringLiteral("divisão por zero"));
        }
        const std::optional<Fraction> inverse = Make(b.den, b.num);
        return inverse ? Multiply(a, *inverse) : std::nullopt;
    }

    // sum := product (("+" | "-") product)*
    std::optional<Fraction> Sum() {
        std::optional<Fraction> value = Product();
        // Operations run left to right: "10-4-3" is (10-4)-3 = 3. A failed operand or operation
        // makes value nullopt, which ends the loop.
        while (value) {
            const char16_t op = Peek();
            if (op != u'+' && op != u'-') {
                break;
            }
            ++m_pos;
            const std::optional<Fraction> next = Product();
            value = next ? Add(*value, *next, op == u'-') : std::nullopt;
        }
        return value;
    }

    // product := factor (("*" | "/") factor)*
    std::optional<Fraction> Product() {
        std::optional<Fraction> value = Factor();
        while (value) {
            const char16_t op = Peek();
            if (op != u'*' && op != u'/') {
                break;
            }
            ++m_pos;
            const std::optional<Fraction> next = Factor();
            value = !next        ? std::nullopt
                    : op == u'*' ? Multiply(*value, *next)
                                 : Divide(*value, *next);
        }
        return value;
    }

    // factor := ("+" | "-") factor | (number | "(" sum ")") ["%"]
    std::optional<Fraction> Factor() {
        if (++m_depth > kMaxDepth) {
            return Fail(ValueEntryFault::Syntax, QStringLiteral("parênteses ou sinais demais"));
        }
        std::optional<Fraction> value;
        const char16_t c = Peek();
        // A sign applies to the whole factor after it, share included, and may follow an operator,
        // as in "2*-3". With current 100 and reference 1920, the relative text "-50%" parses to
        // -960 and gives 100 - 960 = -860.
        if (c == u'+' || c == u'-') {
            ++m_pos;
            value = Factor();
            if (value && c == u'-') {
                value = Make(-value->num, value->den);
            }
        } else {
            value = c == u'(' ? Parenthesis() : Number();
            // "%" is taken only straight after a number or a closing parenthesis, before any
            // operator.
            if (value && Peek() == u'%') {
                ++m_pos;
                value = Share(*value);
            }
        }
        --m_depth;
        return value;
    }

    std::optional<Fraction> Parenthesis() {
        // Factor's Peek has already skipped the blanks before the "(", so m_pos is on it here.
        ++m_pos; // "("
        const std::optional<Fraction> value = Sum();
        if (!value) {
            return std::nullopt;
        }
        if (Peek() != u')') {
            if (m_pos >= m_text.size()) {
                return Fail(ValueEntryFault::Syntax, QStringLiteral("falta fechar um parêntese"));
            }
            return Fail(ValueEntryFault::Syntax, Unexpected());
        }
        ++m_pos;
        return value;
    }

    std::optional<Fraction> Number() {
        const char16_t first = Peek();
        if (first < u'0' || first > u'9') {
            return MissingNumber();
        }
        std::int64_t value = 0;
        // Only ASCII digits are read here. The limit is checked after every digit, so value stays
        // below 2^31 and value * 10 cannot overflow 64 bits.
        while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            value = value * 10 + (m_text[m_pos].unicode() - u'0');
            if (value > std::numeric_limits<std::int32_t>::max()) {
                return Fail(ValueEntryFault::OutOfRange,
                            QStringLiteral("número grande demais: cabem até 2147483647"));
            }
            ++m_pos;
        }
        // A point or comma counts as a decimal only with a digit after it. In "5." the 5 is
        // returned and Whole reports the point as unexpected.
        if (m_pos + 1 < m_text.size() && (m_text[m_pos] == u'.' || m_text[m_pos] == u',') &&
            m_text[m_pos + 1].isDigit()) {
            return Fail(ValueEntryFault::NotWhole,
                        QStringLiteral("só números inteiros, sem vírgula nem ponto"));
        }
        return Fraction{value, 1};
    }

    std::optional<Fraction> Share(Fraction percent) {
        if (m_reference <= 0) {
            return Fail(ValueEntryFault::NoReference,
                        QStringLiteral("“%” precisa do tamanho do vídeo, ainda não conhecido"));
        }
        // The share stays exact. "33%" of 1920 is 33 × 1920 / 100, reduced to 3168/5, which
        // ParseValueEntry rounds to 634.
        const std::optional<Fraction> scaled = Multiply(percent, Fraction{m_reference, 1});
        return scaled ? Divide(*scaled, Fraction{100, 1}) : std::nullopt;
    }

    const QString& m_text;
    const std::int32_t m_reference;
    qsizetype m_pos = 0;
    int m_depth = 0;
    ValueEntryFault m_fault = ValueEntryFault::None;
    QString m_reason;
};

// num / den to the nearest whole number, halves away from zero (den > 0).
std::int64_t RoundHalfAway(Fraction f) {
    // Division truncates towards zero and the remainder takes the numerator's sign. So when
    // |remainder| ≥ den − |remainder|, the fraction part is a half or more. For -5/2 the quotient
    // is -2 with remainder -1, and 1 ≥ 1 gives -3. For 7/3 the quotient is 2 with remainder 1, and
    // 1 < 2 keeps 2.
    const std::int64_t quotient = f.num / f.den;
    const std::int64_t remainder = f.num % f.den;
    const std::int64_t away = remainder < 0 ? -remainder : remainder;
    if (away >= f.den - away) {
        return quotient + (f.num < 0 ? -1 : 1);
    }
    return quotient;
}

} // namespace

ValueEntryResult ParseValueEntry(const QString& text, std::int32_t current,
                                 std::int32_t reference) {
    ValueEntryResult result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        result.fault = ValueEntryFault::Empty;
        result.reason = QStringLiteral("nada foi digitado");
        return result;
    }
    EntryParser parser(trimmed, reference);
    const char16_t first = trimmed[0].unicode();
    // A relative entry is decided by the trimmed text's first character, so "(-100)" is absolute.
    // The sign stays in the text as a unary sign, so the parsed value is already the signed
    // change.
    const bool relative = first == u'+' || first == u'-' || first == u'\u2212';
    std::optional<Fraction> value = parser.Whole();
    if (value && relative) {
        // The change is exact too: the current value joins before the one rounding.
        std::int64_t num = 0;
        // current + n/d is (current·d + n)/d. With current 100 and "+1/3" this gives 301/3, which
        // rounds to 100.
        if (__builtin_mul_overflow(static_cast<std::int64_t>(current), value->den, &num) ||
            __builtin_add_overflow(num, value->num, &num)) {
            value = parser.Fail(ValueEntryFault::OutOfRange,
                                QStringLiteral("a conta passa do que um número de 32 bits guarda"));
        } else {
            value->num = num;
        }
    }
    if (!value) {
        result.fault = parser.Fault();
        result.reason = parser.Reason();
        return result;
    }
    const std::int64_t rounded = RoundHalfAway(*value);
    // A fraction that fits in 64 bits can still round beyond 32 bits, as "2147483647+1" does.
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max()) {
        result.fault = ValueEntryFault::OutOfRange;
        result.reason = QStringLiteral("o resultado, %1, não cabe em 32 bits").arg(rounded);
        return result;
    }
    result.value = static_cast<std::int32_t>(rounded);
    return result;
}

} // namespace quorvel
