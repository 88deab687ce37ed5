#include "exact/detail/adjugate_solve.h"
#include "exact/detail/dixon.h"
#include "exact/detail/integer_determinant.h"
#include "exact/detail/memory.h"
#include "exact/detail/modular.h"
#include "exact/detail/parallel.h"
#include "exact/exact.h"

#include <algorithm>
#include <stdexcept>

namespace exact {
namespace {

// Up to one right-hand side per this many rows, Solve lifts p-adically.
constexpr slong kLiftingColumns = 8;

[[noreturn]] void throwSingular()
{
    throw std::logic_error("Unable to made steps from this matrix");
}

} // namespace

// A = S^-1 B with B integer (S clears the rows of A), and S b = C D^-1 with C integer (D
// clears the columns of S b): A X = b is B X = C D^-1, so X = adj(B) C D^-1 / det B.
RationalMatrix RationalMatrix::Solve(const RationalMatrix& b, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (b.rows() != rows()) {
        throw std::invalid_argument("Solving isn't allowed for this matrixes.");
    }
    const slong n = rows();
    const slong m = b.cols();
    if (n == 0 || m == 0) {
        return RationalMatrix(rows(), b.cols());
    }
    const detail::Reporter reporter(progress);
    detail::IntegerRows integer(n, n);
    detail::clearRowDenominators(integer, m_value, reporter.part(0.0, 0.02));
    const fmpz_mat_struct* a = integer.numerators;

    // C and D: S b, cleared column by column.
    detail::IntegerMatrix c(n, m);
    detail::IntegerVector d(m);
    {
        RationalMatrix scaled(b);
        for (slong i = 0; i < n; ++i) {
            for (slong j = 0; j < m; ++j) {
                fmpq* x = fmpq_mat_entry(scaled.m_value, i, j);
                fmpq_mul_fmpz(x, x, integer.scales[i]);
            }
        }
        fmpq_mat_get_fmpz_mat_colwise(c, d.data(), scaled.m_value);
    }

    detail::Integer detBound;
    detail::Integer minorBound;
    detail::determinantBounds(detBound, minorBound, a);
    // |adj(B) C| <= (minor bound) x (largest column sum of |C|).
    detail::Integer columnSum;
    detail::Integer largestSum;
    for (slong j = 0; j < m; ++j) {
        fmpz_zero(columnSum);
        for (slong i = 0; i < n; ++i) {
            if (fmpz_sgn(c.at(i, j)) >= 0) {
                fmpz_add(columnSum, columnSum, c.at(i, j));
            } else {
                fmpz_sub(columnSum, columnSum, c.at(i, j));
            }
        }
        if (fmpz_cmp(columnSum, largestSum) > 0) {
            fmpz_set(largestSum, columnSum);
        }
    }
    detail::Integer bound;
    fmpz_mul(bound, minorBound, largestSum);
    const double entries = static_cast<double>(n) * m;
    const double boundBits = static_cast<double>(fmpz_bits(bound)) + 1.0;
    detail::requireMemory(
        entries * detail::integerBytes(boundBits + 1.0) +
        detail::rationalEntriesBytes(entries, boundBits, static_cast<double>(fmpz_bits(detBound))) +
        (static_cast<double>(n) * n + entries * 2.0) * sizeof(mp_limb_t));

    RationalMatrix result(rows(), b.cols());
    // Few right-hand sides: p-adic lifting, a product by A per step. Many: every entry of
    // adj(B) C is found modulo primes, a factorisation per prime, as for the inverse.
    if (m * kLiftingColumns <= n) {
        const detail::InvertiblePrime start(a, detBound, reporter.part(0.02, 0.1));
        if (!start.found()) {
            throwSingular();
        }
        detail::dixonSolve(result.m_value, a, c, start, bound, detBound, reporter.part(0.1, 0.98));
    } else {
        detail::Integer det;
        detail::integerDeterminant(det, a, reporter.part(0.02, 0.3));
        if (fmpz_is_zero(det)) {
            throwSingular();
        }
        detail::IntegerMatrix y(n, m);
        detail::adjugateSolve(y, a, c, det, bound, reporter.part(0.3, 0.98));
        detail::Meter meter(reporter.part(0.98, 1.0));
        detail::forEachMetered(
            0, m, static_cast<double>(n) * detail::gcdUnits(static_cast<double>(fmpz_size(det))),
            [&](slong j) {
                detail::Integer denominator;
                fmpz_mul(denominator, det, d[j]);
                for (slong i = 0; i < n; ++i) {
                    fmpq_set_fmpz_frac(fmpq_mat_entry(result.m_value, i, j), y.at(i, j),
                                       denominator);
                }
                return static_cast<double>(n) *
                       detail::gcdUnits(static_cast<double>(fmpz_size(denominator)));
            },
            meter);
        reporter.report(1.0);
        return result;
    }
    // The lifted solution is of B X = C: its columns still carry D.
    detail::Meter meter(reporter.part(0.98, 1.0));
    for (slong j = 0; j < m; ++j) {
        for (slong i = 0; i < n; ++i) {
            fmpq* entry = fmpq_mat_entry(result.m_value, i, j);
            fmpq_div_fmpz(entry, entry, d[j]);
            meter.add(detail::gcdUnits(static_cast<double>(fmpz_size(fmpq_denref(entry)))),
                      static_cast<double>(j) / m);
        }
    }
    reporter.report(1.0);
    return result;
}

} // namespace exact
