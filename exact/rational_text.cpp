/*
 * Converts rationals to and from text and doubles. Parsing trims blanks, takes the fraction path
 * if there is a slash and the decimal path otherwise, and gives nullopt unless the whole text
 * fits. On the way out a value is written exactly as numerator and denominator, or rounded to 15
 * significant digits or to a double. Both roundings scale the fraction until its integer quotient
 * has the wanted size, then use the remainder to round half to even. fromDouble goes through
 * decimal text and so rests on the parser.
 */
#include "exact/detail/flint_values.h"
#include "exact/detail/text.h"
#include "exact/exact.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace exact {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits only, at least one.
bool allDigits(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// target := 10^exponent.
void powerOfTen(fmpz_t target, ulong exponent)
{
    fmpz_set_ui(target, 10);
    fmpz_pow_ui(target, target, exponent);
}

void setDigits(fmpz_t target, std::string_view digits)
{
    // fmpz_set_str needs a terminated string, which a view into a longer text is not.
    const std::string terminated(digits);
    fmpz_set_str(target, terminated.c_str(), 10);
}

// "p/q": sign (part of p), digits, blanks, "/", blanks, digits.
std::optional<Rational> parseFraction(std::string_view text, std::size_t slash)
{
    std::string_view numerator = trimmed(text.substr(0, slash));
    const std::string_view denominator = trimmed(text.substr(slash + 1));
    bool negative = false;
    if (!numerator.empty() && (numerator.front() == '+' || numerator.front() == '-')) {
        negative = numerator.front() == '-';
        numerator.remove_prefix(1);
    }
    // The sign must touch the digits and belongs to the numerator: "-3 / 4" is read, "- 3/4" and
    // "3/-4" are not. A second slash lands in the denominator and is refused here too.
    if (!allDigits(numerator) || !allDigits(denominator)) {
        return std::nullopt;
    }
    Rational result;
    fmpq* value = result.raw();
    setDigits(fmpq_denref(value), denominator);
    if (fmpz_is_zero(fmpq_denref(value))) {
        return std::nullopt;
    }
    setDigits(fmpq_numref(value), numerator);
    if (negative) {
        fmpz_neg(fmpq_numref(value), fmpq_numref(value));
    }
    fmpq_canonicalise(value);
    return result;
}

// sign, digits, one separator ('.' or ','), digits, exponent.
std::optional<Rational> parseDecimal(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The digits on both sides of the separator are joined into one integer, and fractionDigits
    // keeps how many came after it: 1.25 gives 125 and 2.
    std::string digits;
    std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    digits.append(text.substr(start, i - start));
    std::int64_t fractionDigits = 0;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        start = ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
        }
        fractionDigits = static_cast<std::int64_t>(i - start);
        digits.append(text.substr(start, i - start));
    }
    // One side of the separator may be empty, but not both: "5." and ".5" pass, a lone separator
    // doesn't.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < text.size() && isDigit(text[i])) {
            // Saturated just above the limit: the text is refused anyway.
            if (exponent <= Rational::kMaxExponent) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            ++i;
        }
        // An E without digits is refused, and so is an exponent above the limit, which bounds the
        // power of ten built below.
        if (i == exponentStart || exponent > Rational::kMaxExponent) {
            return std::nullopt;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    // Anything left over, such as a blank inside the number or a second separator, refuses the
    // text.
    if (i != text.size()) {
        return std::nullopt;
    }
    Rational result;
    fmpq* value = result.raw();
    setDigits(fmpq_numref(value), digits);
    // 1.25E1 gives 1 - 2 = -1, so the value is 125 / 10, reduced to 25/2.
    const std::int64_t scale = exponent - fractionDigits;
    // Zero needs no power of ten and keeps the denominator 1 it was created with.
    if (!fmpz_is_zero(fmpq_numref(value))) {
        detail::Integer power;
        powerOfTen(power, static_cast<ulong>(scale < 0 ? -scale : scale));
        if (scale >= 0) {
            fmpz_mul(fmpq_numref(value), fmpq_numref(value), power);
        } else {
            fmpz_set(fmpq_denref(value), power);
            fmpq_canonicalise(value);
        }
    }
    if (negative) {
        fmpq_neg(value, value);
    }
    return result;
}

// The digits of q (0 < q < 10^15 after rounding) and the decimal exponent of its leading digit,
// for |x| = a / b rounded to 15 significant digits, ties to even.
struct Decimal
{
    std::string digits; // trailing zeros dropped
    std::int64_t exponent = 0;
};

// floor(a * 10^shift / b) and its remainder, for a shift of either sign.
void scaledQuotient(fmpz_t q, fmpz_t r, fmpz_t divisor, const fmpz_t a, const fmpz_t b,
                    std::int64_t shift)
{
    detail::Integer power;
    powerOfTen(power, static_cast<ulong>(shift < 0 ? -shift : shift));
    detail::Integer numerator;
    // The power goes to the side where it keeps both numbers integers. The divisor is handed back
    // because the caller compares the remainder with it.
    if (shift >= 0) {
        fmpz_mul(numerator, a, power);
        fmpz_set(divisor, b);
    } else {
        fmpz_set(numerator, a);
        fmpz_mul(divisor, b, power);
    }
    fmpz_fdiv_qr(q, r, numerator, divisor);
}

Decimal roundedDecimal(const fmpz_t a, const fmpz_t b)
{
    constexpr std::int64_t kDigits = 15;
    detail::Integer low;  // 10^14
    detail::Integer high; // 10^15
    powerOfTen(low, kDigits - 1);
    powerOfTen(high, kDigits);
    // sizeinbase may count one digit too many, so the first guess is off by at most a few.
    std::int64_t exponent = static_cast<std::int64_t>(fmpz_sizeinbase(a, 10)) -
                            static_cast<std::int64_t>(fmpz_sizeinbase(b, 10));
    detail::Integer q;
    detail::Integer r;
    detail::Integer divisor;
    // Looks for the exponent that gives q exactly 15 digits. For 2/3 the guess 0 gives
    // 66666666666666, which has 14, so the exponent drops to -1 and q becomes 666666666666666.
    for (;;) {
        scaledQuotient(q, r, divisor, a, b, kDigits - 1 - exponent);
        if (fmpz_cmp(q, low) < 0) {
            --exponent;
        } else if (fmpz_cmp(q, high) >= 0) {
            ++exponent;
        } else {
            break;
        }
    }
    // Doubling the remainder compares it with half the divisor while staying in integers. For 2/3
    // the remainder is 2, and 4 > 3 rounds q up to 666666666666667.
    fmpz_mul_2exp(r, r, 1);
    const int half = fmpz_cmp(r, divisor);
    if (half > 0 || (half == 0 && fmpz_is_odd(q))) {
        fmpz_add_ui(q, q, 1);
        // Rounding up fifteen nines gives 10^15, which has 16 digits; 10^14 with the next exponent
        // is the same value.
        if (fmpz_equal(q, high)) {
            fmpz_set(q, low);
            ++exponent;
        }
    }
    Decimal result;
    // One char more for the terminator fmpz_get_str writes; the second resize cuts the string to
    // the digits really there.
    result.digits.resize(fmpz_sizeinbase(q, 10) + 1);
    fmpz_get_str(result.digits.data(), 10, q);
    result.digits.resize(std::char_traits<char>::length(result.digits.data()));
    while (result.digits.size() > 1 && result.digits.back() == '0') {
        result.digits.pop_back();
    }
    result.exponent = exponent;
    return result;
}

} // namespace

namespace detail {

void appendFractionText(std::string& out, const fmpq* value)
{
    const fmpz* numerator = fmpq_numref(value);
    const fmpz* denominator = fmpq_denref(value);
    const bool integer = fmpz_is_one(denominator);
    // Room for the sign, the slash and the terminator fmpz_get_str writes; sizeinbase may
    // count one digit more than there are.
    const std::size_t room =
        fmpz_sizeinbase(numerator, 10) + 3 + (integer ? 0 : fmpz_sizeinbase(denominator, 10));
    const std::size_t start = out.size();
    // Grown first and written in place, which saves a temporary string; the text already in out
    // stays in front.
    out.resize(start + room);
    char* cursor = out.data() + start;
    fmpz_get_str(cursor, 10, numerator);
    cursor += std::char_traits<char>::length(cursor);
    // The cursor stands on the numerator's terminator, which the slash overwrites.
    if (!integer) {
        *cursor++ = '/';
        fmpz_get_str(cursor, 10, denominator);
        cursor += std::char_traits<char>::length(cursor);
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
}

} // namespace detail

std::optional<Rational> Rational::parse(std::string_view text)
{
    text = trimmed(text);
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        return parseFraction(text, slash);
    }
    return parseDecimal(text);
}

Rational Rational::fromDouble(double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("Only a finite number has an exact value.");
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes 1/10 and not the binary fraction the double holds.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::optional<Rational> result = parse(std::string_view(buffer, written.ptr - buffer));
    // to_chars writes only what parse reads: digits, '.', "e", signs.
    return result ? std::move(*result) : Rational();
}

void Rational::appendText(std::string& out) const
{
    detail::appendFractionText(out, m_value);
}

std::string Rational::text() const
{
    std::string out;
    appendText(out);
    return out;
}

std::string Rational::numeratorText() const
{
    // A new Rational is 0/1, so with its numerator set it is an integer and text() writes no
    // slash.
    Rational numerator;
    fmpz_set(fmpq_numref(numerator.m_value), fmpq_numref(m_value));
    return numerator.text();
}

std::string Rational::denominatorText() const
{
    Rational denominator;
    fmpz_set(fmpq_numref(denominator.m_value), fmpq_denref(m_value));
    return denominator.text();
}

std::string Rational::decimalText() const
{
    if (isZero()) {
        return "0";
    }
    detail::Integer a;
    fmpz_abs(a, fmpq_numref(m_value));
    const Decimal decimal = roundedDecimal(a, fmpq_denref(m_value));
    std::string out = sign() < 0 ? "-" : "";
    const std::string& d = decimal.digits;
    const std::int64_t e = decimal.exponent;
    // From 0.0001 up to below 10^15 the number is written plainly, outside that range with an
    // exponent, as in 1E-5 or 1.5E20.
    if (e >= -4 && e < 15) {
        if (e < 0) {
            out += "0.";
            // For 0.00012, d is 12 and e is -4: three zeros, then the digits.
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += d;
        } else {
            // The leading digit has the weight 10^e, so e + 1 digits stand before the point: 12
            // with e = 3 gives 1200, 125 with e = 1 gives 12.5.
            const std::size_t whole = static_cast<std::size_t>(e) + 1;
            if (d.size() <= whole) {
                out += d;
                out.append(whole - d.size(), '0');
            } else {
                out.append(d, 0, whole);
                out += '.';
                out.append(d, whole);
            }
        }
        return out;
    }
    out += d[0];
    if (d.size() > 1) {
        out += '.';
        out.append(d, 1);
    }
    out += 'E';
    out += std::to_string(e);
    return out;
}

// x = a / b rounds to q x 2^Q, where 2^Q is the spacing of the doubles at x: 2^(E - 52) for
// x in [2^E, 2^(E + 1)), never below the subnormals' 2^-1074.
double Rational::toDouble() const
{
    if (isZero()) {
        return 0.0;
    }
    detail::Integer a;
    fmpz_abs(a, fmpq_numref(m_value));
    const fmpz* b = fmpq_denref(m_value);
    const bool negative = sign() < 0;
    std::int64_t e =
        static_cast<std::int64_t>(fmpz_bits(a)) - static_cast<std::int64_t>(fmpz_bits(b));
    // x lies in (2^(e - 1), 2^(e + 1)): E is e when a >= b 2^e, else e - 1.
    {
        detail::Integer left;
        detail::Integer right;
        fmpz_mul_2exp(left, a, static_cast<ulong>(e < 0 ? -e : 0));
        fmpz_mul_2exp(right, b, static_cast<ulong>(e > 0 ? e : 0));
        // Scaling by powers of two compares a / b with 2^e without a division. 1/3 starts with e =
        // 1 - 2 = -1; 2 < 3 lowers it to -2, and 1/3 does lie in [1/4, 1/2).
        if (fmpz_cmp(left, right) < 0) {
            --e;
        }
    }
    if (e > 1023) {
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    // Here x is below 2^-1076, less than half the smallest subnormal, so it rounds to a zero that
    // keeps the sign.
    if (e < -1076) {
        return negative ? -0.0 : 0.0;
    }
    // For 1/3 this is -2 - 52 = -54, and q = floor(2^54 / 3) has 53 bits. At the lower bound
    // -1074, q has fewer bits, as subnormals do.
    const std::int64_t quantum = std::max<std::int64_t>(e - 52, -1074);
    detail::Integer numerator;
    detail::Integer divisor;
    if (quantum < 0) {
        fmpz_mul_2exp(numerator, a, static_cast<ulong>(-quantum));
        fmpz_set(divisor, b);
    } else {
        fmpz_set(numerator, a);
        fmpz_mul_2exp(divisor, b, static_cast<ulong>(quantum));
    }
    detail::Integer q;
    detail::Integer r;
    fmpz_fdiv_qr(q, r, numerator, divisor);
    // The rounding is decided here, once, on the exact remainder; a tie goes to the even q, as in
    // the default rounding of IEEE doubles.
    fmpz_mul_2exp(r, r, 1);
    const int half = fmpz_cmp(r, divisor);
    if (half > 0 || (half == 0 && fmpz_is_odd(q))) {
        fmpz_add_ui(q, q, 1);
    }
    // q <= 2^53 is exact in a double, and so is its scaling unless it overflows.
    const double magnitude =
        std::ldexp(static_cast<double>(fmpz_get_ui(q)), static_cast<int>(quantum));
    return negative ? -magnitude : magnitude;
}

} // namespace exact
