/*
 * Inverts a rational matrix A through integers: each row i is multiplied by a scale s_i to give an
 * integer matrix B, whose determinant and adjugate are computed exactly. As B = S A, the inverse
 * of A is adj(B) S / det B, so a scale that belonged to a row of A multiplies a column of the
 * result. Both public methods check the shape, run the same integer stage and differ only in what
 * they make of the adjugate: reduced fractions, or the largest column sum.
 */
#include "exact/detail/adjugate_solve.h"
#include "exact/detail/integer_determinant.h"
#include "exact/detail/integer_inverse.h"
#include "exact/detail/memory.h"
#include "exact/detail/modular.h"
#include "exact/detail/parallel.h"
#include "exact/exact.h"

#include <algorithm>
#include <stdexcept>

namespace exact {

namespace detail {

// det B first (cheap: one factorisation and p-adic lifting), then the adjugate modulo primes
// not dividing it, with a proven bound on its entries (the minors of order n - 1).
void integerInverse(IntegerInverse& inverse, const fmpq_mat_struct* a, const Reporter& reporter)
{
    const slong n = a->r;
    clearRowDenominators(inverse.integer, a, reporter.part(0.0, 0.02));
    const fmpz_mat_struct* b = inverse.integer.numerators;

    Integer detBound;
    Integer minorBound;
    determinantBounds(detBound, minorBound, b);
    // The adjugate while it is put together (twice the bound), the result's numerators and
    // denominators, and the residues of one prime.
    double scaleBits = 0.0;
    // A numerator of the result is an adjugate entry times a scale, so their bit counts add up;
    // the widest scale stands for all columns.
    for (slong i = 0; i < n; ++i) {
        scaleBits = std::max(scaleBits, static_cast<double>(fmpz_bits(inverse.integer.scales[i])));
    }
    const double entries = static_cast<double>(n) * n;
    const double adjugateBits = static_cast<double>(fmpz_bits(minorBound)) + 1.0;
    // Asked before the determinant and the adjugate are computed, so that a result too large is
    // refused before the long work starts.
    requireMemory(entries * integerBytes(adjugateBits + 1.0) +
                  rationalEntriesBytes(entries, adjugateBits + scaleBits,
                                       static_cast<double>(fmpz_bits(detBound))) +
                  entries * 3.0 * sizeof(mp_limb_t));

    integerDeterminant(inverse.det, b, reporter.part(0.02, 0.1));
    // A zero determinant has to stop here: the adjugate step works modulo primes that do not
    // divide det B, and every prime divides 0.
    if (fmpz_is_zero(inverse.det)) {
        throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
    }
    adjugateSolve(inverse.adjugate, b, nullptr, inverse.det, minorBound, reporter.part(0.1, 1.0));
}

} // namespace detail

RationalMatrix RationalMatrix::Inverse(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (rows() == 0) {
        throw std::logic_error("Unable to calculate determinate for the non-existing matrix.");
    }
    const slong n = rows();
    const detail::Reporter reporter(progress);
    detail::IntegerInverse inverse(n);
    detail::integerInverse(inverse, m_value, reporter.part(0.0, 0.9));

    // Each entry reduced by its own gcd with det B, rows on all workers.
    RationalMatrix result(rows(), rows());
    detail::Meter meter(reporter.part(0.9, 1.0));
    const double rowUnits =
        static_cast<double>(n) * detail::gcdUnits(static_cast<double>(fmpz_size(inverse.det)));
    detail::forEachMetered(
        0, n, rowUnits,
        [&](slong i) {
            detail::Integer numerator;
            for (slong j = 0; j < n; ++j) {
                // Column j takes the scale of row j. For A = diag(1/2, 3) the scales are 2 and 1,
                // B = diag(1, 3), det B = 3 and adj(B) = diag(3, 1), which gives 3 * 2 / 3 = 2 and
                // 1 * 1 / 3 = 1/3.
                fmpz_mul(numerator, inverse.adjugate.at(i, j), inverse.integer.scales[j]);
                // The fraction is brought to canonical form here, so a negative det B moves its
                // sign to the numerator. Each task writes only its own row of the result and has
                // its own numerator, hence no lock.
                fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), numerator, inverse.det);
            }
            return rowUnits;
        },
        meter);
    return result;
}

// ||A^-1||_1 = max_j s_j (sum_i |adj(B)(i, j)|) / |det B|: integer sums, no fraction reduced.
double RationalMatrix::ConditionNumber(const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (rows() == 0) {
        throw std::logic_error("Unable to calculate determinate for the non-existing matrix.");
    }
    const slong n = rows();
    const detail::Reporter reporter(progress);
    const Rational norm = NormOne(reporter.part(0.0, 0.05).progress());
    detail::IntegerInverse inverse(n);
    detail::integerInverse(inverse, m_value, reporter.part(0.05, 0.95));
    detail::Meter meter(reporter.part(0.95, 1.0));
    detail::Integer sum;
    Rational largest;
    Rational column;
    for (slong j = 0; j < n; ++j) {
        fmpz_zero(sum);
        for (slong i = 0; i < n; ++i) {
            const fmpz* x = inverse.adjugate.at(i, j);
            if (fmpz_sgn(x) >= 0) {
                fmpz_add(sum, sum, x);
            } else {
                fmpz_sub(sum, sum, x);
            }
        }
        // The scale is the same down the whole column and positive, so one product after the sum
        // replaces n products.
        fmpz_mul(sum, sum, inverse.integer.scales[j]);
        fmpz_set(fmpq_numref(column.raw()), sum);
        // The denominator must be positive and the fraction reduced before the comparison below,
        // hence the absolute value and the canonicalise call.
        fmpz_abs(fmpq_denref(column.raw()), inverse.det);
        fmpq_canonicalise(column.raw());
        if (column > largest) {
            largest = column;
        }
        meter.add(static_cast<double>(n) * (1.0 + static_cast<double>(fmpz_size(sum))) +
                      detail::gcdUnits(static_cast<double>(fmpz_size(sum))),
                  static_cast<double>(j) / n);
    }
    // Norm and product are exact up to this conversion. For diag(1/2, 3) the norms are 3 and 2,
    // and the result is 6.
    return (norm * largest).toDouble();
}

} // namespace exact
