/*
 * Owns a FLINT matrix of rationals and gives checked access to its entries. Reads and writes of a
 * single entry pass through checkIndex first, since FLINT's entry access checks no bounds. An
 * object holds an initialised matrix even after a move, so the destructor can clear it without a
 * test. Conversions of an entry are left to Rational and to the fraction writer it shares.
 */
#include "exact/detail/memory.h"
#include "exact/detail/text.h"
#include "exact/exact.h"

#include <stdexcept>

namespace exact {

RationalMatrix::RationalMatrix()
{
    fmpq_mat_init(m_value, 0, 0);
}

RationalMatrix::RationalMatrix(std::int32_t rows, std::int32_t cols)
{
    if (rows < 0 || cols < 0) {
        throw std::invalid_argument("A matrix can't have a negative size.");
    }
    // Computed in double so that a huge size can't overflow: the entries plus one pointer per row.
    // It comes before the init, so a refusal leaves nothing to free.
    detail::requireMemory(static_cast<double>(rows) * cols * sizeof(fmpq) +
                          static_cast<double>(rows) * sizeof(fmpq*));
    fmpq_mat_init(m_value, rows, cols);
}

RationalMatrix::RationalMatrix(const RationalMatrix& other)
{
    fmpq_mat_init(m_value, other.m_value->r, other.m_value->c);
    fmpq_mat_set(m_value, other.m_value);
}

RationalMatrix::RationalMatrix(RationalMatrix&& other) noexcept
{
    fmpq_mat_init(m_value, 0, 0);
    fmpq_mat_swap(m_value, other.m_value);
}

RationalMatrix& RationalMatrix::operator=(const RationalMatrix& other)
{
    if (this == &other) {
        return *this;
    }
    if (m_value->r != other.m_value->r || m_value->c != other.m_value->c) {
        // fmpq_mat_set needs equal sizes. The copy is built first and then swapped in; its
        // destructor frees the old entries.
        RationalMatrix copy(other);
        fmpq_mat_swap(m_value, copy.m_value);
        return *this;
    }
    fmpq_mat_set(m_value, other.m_value);
    return *this;
}

RationalMatrix& RationalMatrix::operator=(RationalMatrix&& other) noexcept
{
    if (this != &other) {
        // The old entries go to the other object, are freed there at once, and leave it 0 x 0.
        // Without the self test, x = std::move(x) would wipe x.
        fmpq_mat_swap(m_value, other.m_value);
        fmpq_mat_clear(other.m_value);
        fmpq_mat_init(other.m_value, 0, 0);
    }
    return *this;
}

RationalMatrix::~RationalMatrix()
{
    fmpq_mat_clear(m_value);
}

void RationalMatrix::checkIndex(std::int32_t row, std::int32_t col) const
{
    if (row < 0 || col < 0 || row >= rows() || col >= cols()) {
        throw std::range_error("This cell is out of matrix range.");
    }
}

Rational RationalMatrix::at(std::int32_t row, std::int32_t col) const
{
    checkIndex(row, col);
    Rational value;
    fmpq_set(value.raw(), fmpq_mat_entry(m_value, row, col));
    return value;
}

void RationalMatrix::set(std::int32_t row, std::int32_t col, const Rational& value)
{
    checkIndex(row, col);
    fmpq_set(fmpq_mat_entry(m_value, row, col), value.raw());
}

void RationalMatrix::set(std::int32_t row, std::int32_t col, std::int64_t numerator,
                         std::int64_t denominator)
{
    checkIndex(row, col);
    // Built as a Rational first, which refuses a zero denominator and reduces the fraction before
    // the entry is touched.
    const Rational value(numerator, denominator);
    fmpq_set(fmpq_mat_entry(m_value, row, col), value.raw());
}

void RationalMatrix::setFromDouble(std::int32_t row, std::int32_t col, double value)
{
    checkIndex(row, col);
    // Takes the value of the double's shortest decimal text: 0.1 is stored as 1/10.
    const Rational exactValue = Rational::fromDouble(value);
    fmpq_set(fmpq_mat_entry(m_value, row, col), exactValue.raw());
}

std::string RationalMatrix::entryText(std::int32_t row, std::int32_t col) const
{
    std::string out;
    appendEntryText(out, row, col);
    return out;
}

void RationalMatrix::appendEntryText(std::string& out, std::int32_t row, std::int32_t col) const
{
    checkIndex(row, col);
    detail::appendFractionText(out, fmpq_mat_entry(m_value, row, col));
}

std::string RationalMatrix::entryDecimalText(std::int32_t row, std::int32_t col) const
{
    return at(row, col).decimalText();
}

double RationalMatrix::entryDouble(std::int32_t row, std::int32_t col) const
{
    return at(row, col).toDouble();
}

bool RationalMatrix::isZero() const
{
    return fmpq_mat_is_zero(m_value);
}

bool operator==(const RationalMatrix& a, const RationalMatrix& b)
{
    return a.m_value->r == b.m_value->r && a.m_value->c == b.m_value->c &&
           fmpq_mat_equal(a.m_value, b.m_value);
}

std::string RationalMatrix::ToText() const
{
    std::string out;
    for (std::int32_t i = 0; i < rows(); ++i) {
        if (i > 0) {
            out += "\r\n";
        }
        for (std::int32_t j = 0; j < cols(); ++j) {
            if (j > 0) {
                out += ';';
            }
            appendEntryText(out, i, j);
        }
    }
    return out;
}

} // namespace exact
