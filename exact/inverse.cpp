#include "exact/detail/adjugate_solve.h"
#include "exact/detail/integer_determinant.h"
#include "exact/detail/memory.h"
#include "exact/detail/modular.h"
#include "exact/exact.h"

#include <algorithm>
#include <stdexcept>

namespace exact {
namespace {

[[noreturn]] void throwDeterminantNull()
{
    throw std::logic_error("Matrix determinant is null. Matrix can't be inverted.");
}

} // namespace

// With S the diagonal that clears the rows' denominators, A = S^-1 B for an integer B, so
// A^-1 = B^-1 S = adj(B) S / det B: entry (i, j) is adj(B)(i, j) s_j / det B, reduced.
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
    detail::IntegerRows integer(n, n);
    detail::clearRowDenominators(integer, m_value, reporter.part(0.0, 0.02));
    const fmpz_mat_struct* b = integer.numerators;

    detail::Integer detBound;
    detail::Integer minorBound;
    detail::determinantBounds(detBound, minorBound, b);
    // The adjugate while it is put together (twice the bound), the result's numerators and
    // denominators, and the residues of one prime.
    double scaleBits = 0.0;
    for (slong i = 0; i < n; ++i) {
        scaleBits = std::max(scaleBits, static_cast<double>(fmpz_bits(integer.scales[i])));
    }
    const double entries = static_cast<double>(n) * n;
    const double adjugateBits = static_cast<double>(fmpz_bits(minorBound)) + 1.0;
    detail::requireMemory(entries * detail::integerBytes(adjugateBits + 1.0) +
                          detail::rationalEntriesBytes(entries, adjugateBits + scaleBits,
                                                       static_cast<double>(fmpz_bits(detBound))) +
                          entries * 3.0 * sizeof(mp_limb_t));

    detail::Integer det;
    detail::integerDeterminant(det, b, reporter.part(0.02, 0.1));
    if (fmpz_is_zero(det)) {
        throwDeterminantNull();
    }
    detail::IntegerMatrix adjugate(n, n);
    detail::adjugateSolve(adjugate, b, nullptr, det, minorBound, reporter.part(0.1, 0.9));

    RationalMatrix result(rows(), rows());
    const detail::Reporter last = reporter.part(0.9, 1.0);
    detail::Meter meter(last, entries * (2.0 + static_cast<double>(fmpz_size(det))));
    detail::Integer numerator;
    for (slong i = 0; i < n; ++i) {
        for (slong j = 0; j < n; ++j) {
            fmpz_mul(numerator, adjugate.at(i, j), integer.scales[j]);
            fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), numerator, det);
            meter.add(2.0 + static_cast<double>(fmpz_size(det)));
        }
    }
    return result;
}

} // namespace exact
