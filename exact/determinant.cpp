/*
 * Computes a rational determinant in integer arithmetic: row denominators are cleared, the integer
 * determinant is taken, and the scales are divided out at the end.
 */
#include "exact/detail/integer_determinant.h"
#include "exact/detail/modular.h"
#include "exact/exact.h"

#include <stdexcept>

namespace exact {

// det A = det(S A) / det S for the diagonal S that clears the rows' denominators.
Rational RationalMatrix::Determinant(const Progress& progress) const
{
    if (rows() == 0 || cols() == 0) {
        throw std::logic_error("Unable to calculate determinate for the non-existing matrix.");
    }
    if (!IsSquare()) {
        throw std::logic_error("Unable to calculate determinate for the non-square matrix.");
    }
    const detail::Reporter reporter(progress);
    detail::IntegerRows integer(rows(), cols());
    detail::clearRowDenominators(integer, m_value, reporter.part(0.0, 0.05));
    Rational result;
    fmpq* value = result.raw();
    detail::integerDeterminant(fmpq_numref(value), integer.numerators, reporter.part(0.05, 1.0));
    // The denominator must start at 1. Rows (1/2, 1/3) and (0, 1/2) have scales 6 and 2 and
    // integer determinant 3, giving 3/12.
    for (slong i = 0; i < rows(); ++i) {
        fmpz_mul(fmpq_denref(value), fmpq_denref(value), integer.scales[i]);
    }
    // Both parts were written directly and may share factors: 3/12 becomes 1/4.
    fmpq_canonicalise(value);
    return result;
}

} // namespace exact
