/*
 * Wraps one FLINT fraction as a value type. The constructors initialise the number and the
 * destructor clears it, so an object owns a valid number for its whole life, even after a move,
 * which leaves zero behind. Fractions are kept in lowest terms with a positive denominator, which
 * the equality and integer tests rely on. Arithmetic writes to a new object and leaves its
 * operands alone.
 */
#include "exact/exact.h"

#include <stdexcept>
#include <utility>

namespace exact {

Rational::Rational()
{
    fmpq_init(m_value);
}

Rational::Rational(std::int64_t integer)
{
    fmpq_init(m_value);
    fmpz_set_si(fmpq_numref(m_value), integer);
}

Rational::Rational(std::int64_t numerator, std::int64_t denominator)
{
    // Checked before fmpq_init: the destructor doesn't run for a constructor that throws, so an
    // initialised number would not be cleared.
    if (denominator == 0) {
        throw std::logic_error("Unable to divide by zero.");
    }
    fmpq_init(m_value);
    // fmpq_set_si takes an unsigned denominator: the sign goes to the numerator, done on fmpz
    // so that INT64_MIN needs no negation in 64 bits.
    fmpz_set_si(fmpq_numref(m_value), numerator);
    fmpz_set_si(fmpq_denref(m_value), denominator);
    // Moves the sign to the numerator and reduces: 3 / -6 becomes -1 / 2.
    fmpq_canonicalise(m_value);
}

Rational::Rational(const Rational& other)
{
    fmpq_init(m_value);
    fmpq_set(m_value, other.m_value);
}

Rational::Rational(Rational&& other) noexcept
{
    fmpq_init(m_value);
    fmpq_swap(m_value, other.m_value);
}

Rational& Rational::operator=(const Rational& other)
{
    fmpq_set(m_value, other.m_value);
    return *this;
}

Rational& Rational::operator=(Rational&& other) noexcept
{
    fmpq_swap(m_value, other.m_value);
    // The swap gave the other object the old value of this one; zero is also what a move
    // construction leaves.
    fmpq_zero(other.m_value);
    return *this;
}

Rational::~Rational()
{
    fmpq_clear(m_value);
}

bool Rational::isZero() const
{
    return fmpq_is_zero(m_value);
}

bool Rational::isInteger() const
{
    return fmpz_is_one(fmpq_denref(m_value));
}

int Rational::sign() const
{
    return fmpq_sgn(m_value);
}

Rational Rational::abs() const
{
    Rational result;
    fmpq_abs(result.m_value, m_value);
    return result;
}

Rational Rational::negated() const
{
    Rational result;
    fmpq_neg(result.m_value, m_value);
    return result;
}

Rational Rational::Add(const Rational& other) const
{
    Rational result;
    fmpq_add(result.m_value, m_value, other.m_value);
    return result;
}

Rational Rational::Subtract(const Rational& other) const
{
    Rational result;
    fmpq_sub(result.m_value, m_value, other.m_value);
    return result;
}

Rational Rational::Multiply(const Rational& other) const
{
    Rational result;
    fmpq_mul(result.m_value, m_value, other.m_value);
    return result;
}

Rational Rational::Divide(const Rational& other) const
{
    // Tested here so that a zero divisor gives a C++ exception and never reaches FLINT.
    if (other.isZero()) {
        throw std::logic_error("Unable to divide by zero.");
    }
    Rational result;
    fmpq_div(result.m_value, m_value, other.m_value);
    return result;
}

bool operator==(const Rational& a, const Rational& b)
{
    return fmpq_equal(a.m_value, b.m_value);
}

std::strong_ordering operator<=>(const Rational& a, const Rational& b)
{
    // Only the sign of fmpq_cmp's result has a meaning, hence the mapping.
    const int c = fmpq_cmp(a.m_value, b.m_value);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace exact
