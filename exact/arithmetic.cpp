/*
 * Arithmetic on matrices of fractions, together with their trace, norms and a few derived
 * matrices. The operations that combine entries check their operands first, then request memory
 * for the estimated result, and only then allocate and fill it, so a refusal comes before any of
 * the work. A meter is told the size of each entry operation and passes progress on to the caller.
 * The results are new matrices or numbers, except in RemoveLessThan, which changes its own matrix.
 */
#include "exact/detail/memory.h"
#include "exact/detail/reporter.h"
#include "exact/detail/sizes.h"
#include "exact/exact.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace exact {
namespace {

bool sameSize(const RationalMatrix& a, const RationalMatrix& b)
{
    // Equal entry counts are not enough: a 2 x 3 and a 3 x 2 matrix differ here.
    return a.rows() == b.rows() && a.cols() == b.cols();
}

// The result of an entry-by-entry operation: its numbers are at most about as long as the sum
// of the two operands' (a/b + c/d = (ad + bc) / bd).
void requireEntrywiseMemory(const RationalMatrix& a, const RationalMatrix& b)
{
    const detail::EntrySizes x = detail::entrySizes(a.raw());
    const detail::EntrySizes y = detail::entrySizes(b.raw());
    // Counted in double because the product can pass the 32-bit range: 50000 x 50000 is 2.5e9
    // entries.
    const double count = static_cast<double>(a.rows()) * a.cols();
    detail::requireMemory(detail::rationalEntriesBytes(
        count, x.numeratorBits + y.denominatorBits + 1.0, x.denominatorBits + y.denominatorBits));
}

// result(i, j) := op(x, y) for the pairs pair(i, j) gives, row by row, with a report after every
// so much work.
template <class Pair, class Op>
RationalMatrix eachEntry(std::int32_t rows, std::int32_t cols, const Progress& progress, Pair pair,
                         Op op)
{
    RationalMatrix result(rows, cols);
    const detail::Reporter reporter(progress);
    detail::Meter meter(reporter);
    for (std::int32_t i = 0; i < rows; ++i) {
        // The share of rows finished before this one: row 50 of 200 gives 0.25 for each of its
        // entries, so the fraction moves only between rows, however long a row takes.
        const double fraction = static_cast<double>(i) / rows;
        for (std::int32_t j = 0; j < cols; ++j) {
            // The pair holds pointers into the operands, not copies of the fractions. The result
            // is a separate matrix, so writing an entry cannot disturb an operand that is still to
            // be read, even when both operands are the same matrix.
            const auto [x, y] = pair(i, j);
            op(fmpq_mat_entry(result.raw(), i, j), x, y);
            meter.add(detail::entryUnits(x, y), fraction);
        }
    }
    return result;
}

// The common path of Add, Subtract and Hadamard, which differ only in the FLINT function passed as
// op. The caller must have compared the sizes already, since b is read at a's indices without a
// check here.
template <class Op>
RationalMatrix entrywise(const RationalMatrix& a, const RationalMatrix& b, const Progress& progress,
                         Op op)
{
    requireEntrywiseMemory(a, b);
    return eachEntry(
        a.rows(), a.cols(), progress,
        [&](std::int32_t i, std::int32_t j) {
            return std::pair(fmpq_mat_entry(a.raw(), i, j), fmpq_mat_entry(b.raw(), i, j));
        },
        op);
}

// Combines every entry of a with the same x, as the first and second argument of op; the order
// matters for division, where x is the divisor.
template <class Op>
RationalMatrix scaled(const RationalMatrix& a, const Rational& x, const Progress& progress, Op op)
{
    const detail::EntrySizes sizes = detail::entrySizes(a.raw());
    // Both lengths of x are added to both sides of the estimate because op may be a product or a
    // quotient. Multiplying by 3/4 lengthens the numerator by the 3, dividing by it lengthens the
    // numerator by the 4; the sum, 2 + 3 = 5 bits, covers either case.
    const double xBits =
        static_cast<double>(fmpz_bits(fmpq_numref(x.raw())) + fmpz_bits(fmpq_denref(x.raw())));
    detail::requireMemory(detail::rationalEntriesBytes(static_cast<double>(a.rows()) * a.cols(),
                                                       sizes.numeratorBits + xBits,
                                                       sizes.denominatorBits + xBits));
    return eachEntry(
        a.rows(), a.cols(), progress,
        [&](std::int32_t i, std::int32_t j) {
            return std::pair(fmpq_mat_entry(a.raw(), i, j), x.raw());
        },
        op);
}

// The largest sum of the absolute values along a column (byColumns) or a row: the 1- and the
// infinity-norm.
Rational largestLineSum(const RationalMatrix& a, bool byColumns, const Progress& progress)
{
    detail::Meter meter{detail::Reporter(progress)};
    // For the rows (1, -2) and (3, 4) the column sums are 4 and 6, the row sums 3 and 7, so the
    // 1-norm is 6 and the infinity-norm 7.
    const std::int32_t lines = byColumns ? a.cols() : a.rows();
    const std::int32_t length = byColumns ? a.rows() : a.cols();
    // Sums of absolute values are not negative, so 0 is a valid start, and it is the answer for a
    // matrix of zeros. All three numbers live outside the loops and are reused from line to line.
    Rational largest;
    Rational sum;
    Rational magnitude;
    for (std::int32_t line = 0; line < lines; ++line) {
        // Each line starts afresh; without this the sums would run on over the whole matrix.
        fmpq_zero(sum.raw());
        for (std::int32_t k = 0; k < length; ++k) {
            fmpq_abs(magnitude.raw(), byColumns ? fmpq_mat_entry(a.raw(), k, line)
                                                : fmpq_mat_entry(a.raw(), line, k));
            fmpq_add(sum.raw(), sum.raw(), magnitude.raw());
            // Measured after the addition, so the work counted follows the sum as its denominator
            // grows along the line.
            meter.add(detail::entryUnits(sum.raw(), magnitude.raw()),
                      static_cast<double>(line) / lines);
        }
        if (sum > largest) {
            largest = sum;
        }
    }
    return largest;
}

} // namespace

RationalMatrix RationalMatrix::Add(const RationalMatrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument("Summation isn't allowed for matrixes with different sizes.");
    }
    // FLINT keeps the fractions in lowest terms: 1/6 + 1/3 is stored as 1/2.
    return entrywise(*this, other, progress, fmpq_add);
}

RationalMatrix RationalMatrix::Subtract(const RationalMatrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument(
            "Substraction isn't allowed for matrixes with different sizes.");
    }
    return entrywise(*this, other, progress, fmpq_sub);
}

RationalMatrix RationalMatrix::Hadamard(const RationalMatrix& other, const Progress& progress) const
{
    if (!sameSize(*this, other)) {
        throw std::invalid_argument(
            "Hadamard product isn't allowed for matrixes with different sizes.");
    }
    return entrywise(*this, other, progress, fmpq_mul);
}

RationalMatrix RationalMatrix::MultiplyByNumber(const Rational& x, const Progress& progress) const
{
    return scaled(*this, x, progress, fmpq_mul);
}

RationalMatrix RationalMatrix::DivideByNumber(const Rational& x, const Progress& progress) const
{
    // Checked before scaled starts, as every entry would otherwise reach fmpq_div with a zero
    // divisor.
    if (x.isZero()) {
        throw std::logic_error("Unable to divide by zero.");
    }
    return scaled(*this, x, progress, fmpq_div);
}

// Each entry (i, j) of this matrix becomes a block of other's shape whose top left corner is at (i
// * other.rows(), j * other.cols()). With a 2 x 3 other, entry (1, 0) times other's (1, 2) goes to
// row 1 * 2 + 1 = 3 and column 0 * 3 + 2 = 2.
RationalMatrix RationalMatrix::Kronecker(const RationalMatrix& other,
                                         const Progress& progress) const
{
    // Widened before multiplying, since 50000 * 50000 rows would already overflow 32 bits. Once
    // both counts have passed the check below, the narrowing casts and the 32-bit index arithmetic
    // in the loops stay in range.
    const std::int64_t rowCount = static_cast<std::int64_t>(rows()) * other.rows();
    const std::int64_t colCount = static_cast<std::int64_t>(cols()) * other.cols();
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (rowCount > kLargest || colCount > kLargest) {
        throw std::invalid_argument("Kronecker product is too large for a matrix.");
    }
    // The length of a product is at most the sum of its factors' lengths: 7 * 7 = 49 takes 3 + 3 =
    // 6 bits.
    const detail::EntrySizes x = detail::entrySizes(raw());
    const detail::EntrySizes y = detail::entrySizes(other.raw());
    detail::requireMemory(detail::rationalEntriesBytes(static_cast<double>(rowCount) * colCount,
                                                       x.numeratorBits + y.numeratorBits,
                                                       x.denominatorBits + y.denominatorBits));
    RationalMatrix result(static_cast<std::int32_t>(rowCount), static_cast<std::int32_t>(colCount));
    const detail::Reporter reporter(progress);
    detail::Meter meter(reporter);
    for (std::int32_t i = 0; i < rows(); ++i) {
        const double fraction = static_cast<double>(i) / rows();
        for (std::int32_t j = 0; j < cols(); ++j) {
            const fmpq* a = fmpq_mat_entry(m_value, i, j);
            for (std::int32_t k = 0; k < other.rows(); ++k) {
                for (std::int32_t l = 0; l < other.cols(); ++l) {
                    const fmpq* b = fmpq_mat_entry(other.m_value, k, l);
                    fmpq_mul(
                        fmpq_mat_entry(result.m_value, i * other.rows() + k, j * other.cols() + l),
                        a, b);
                    meter.add(detail::entryUnits(a, b), fraction);
                }
            }
        }
    }
    return result;
}

RationalMatrix RationalMatrix::Transpose() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    RationalMatrix result(cols(), rows());
    fmpq_mat_transpose(result.m_value, m_value);
    return result;
}

// Only the order is taken from this matrix; its entries are not read. Positions off the diagonal
// keep the zeros of the new matrix.
RationalMatrix RationalMatrix::Identity(const Rational& diagonal) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    RationalMatrix result(rows(), rows());
    for (std::int32_t i = 0; i < rows(); ++i) {
        fmpq_set(fmpq_mat_entry(result.m_value, i, i), diagonal.raw());
    }
    return result;
}

RationalMatrix RationalMatrix::ControlColumn() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    const std::int32_t n = rows();
    RationalMatrix result(n, n + 1);
    for (std::int32_t i = 0; i < n; ++i) {
        // The sum is built up in place in the extra last column, which relies on a new matrix
        // being filled with zeros. A row 1/2, 1/3 becomes 1/2, 1/3, 5/6.
        fmpq* sum = fmpq_mat_entry(result.m_value, i, n);
        for (std::int32_t j = 0; j < n; ++j) {
            const fmpq* entry = fmpq_mat_entry(m_value, i, j);
            fmpq_set(fmpq_mat_entry(result.m_value, i, j), entry);
            fmpq_add(sum, sum, entry);
        }
    }
    return result;
}

// Works in place, and the comparison is strict: with eps = 1/10 an entry -1/20 becomes 0 while
// -1/10 stays. An eps of 0 or below changes nothing.
void RationalMatrix::RemoveLessThan(const Rational& eps)
{
    Rational magnitude;
    for (std::int32_t i = 0; i < rows(); ++i) {
        for (std::int32_t j = 0; j < cols(); ++j) {
            fmpq* entry = fmpq_mat_entry(m_value, i, j);
            // The absolute value goes to a separate number so that an entry that is kept also
            // keeps its sign.
            fmpq_abs(magnitude.raw(), entry);
            if (fmpq_cmp(magnitude.raw(), eps.raw()) < 0) {
                fmpq_zero(entry);
            }
        }
    }
}

Rational RationalMatrix::Trace() const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    Rational sum;
    for (std::int32_t i = 0; i < rows(); ++i) {
        fmpq_add(sum.raw(), sum.raw(), fmpq_mat_entry(m_value, i, i));
    }
    return sum;
}

Rational RationalMatrix::NormOne(const Progress& progress) const
{
    return largestLineSum(*this, true, progress);
}

Rational RationalMatrix::NormInfinity(const Progress& progress) const
{
    return largestLineSum(*this, false, progress);
}

} // namespace exact
