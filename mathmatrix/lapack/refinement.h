// Solutions of A X = B from LU factors (double precision, or single for Solve's first try),
// refined with extra-precise residuals (iterative refinement as LAPACK's extra-precise gesvxx
// does it).
//
// Each column x of X starts as the LU solution and takes corrections d = LU \ (b - A x), the
// residual computed with about twice double's digits (residual_dot.h) and rounded once, until a
// correction no longer changes the rounded x (x is then the solution correctly rounded, as far
// as a half-unit tie allows), or three corrections in a row have not halved the smallest one
// so far, or ten corrections have been made; a column that does not settle keeps the x of its
// smallest correction. Below a condition number of about 1e14 the columns settle in two or
// three corrections from double factors (in four to seven from single ones, up to about 1e9).
// The settled x depends only on A and b, not on the bits of the first LU
// solution, so the result is the same for every worker count.
#pragma once

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <memory>

namespace mathmatrix::lapack {

inline constexpr std::int32_t kMostCorrections = 10;
inline constexpr std::int32_t kCorrectionsWithoutGain = 3;

// X for the factors lu of a and the n x m right-hand sides b (the identity where b is null),
// the zeros +0.0, the determinant cache stale where an entry is not zero. report, where given,
// receives the corrections and the estimated error. Throws FloatingPointError (overflow) for a
// solution beyond the double range, Cancelled when the reporter says so.
std::unique_ptr<Matrix> refinedSolution(const Matrix& a, const LuFactors& lu, const Matrix* b,
                                        Refinement* report,
                                        const detail::ProgressReporter& reporter);

// The same from single-precision factors (LuFactors' Precision::Single), but only where every
// column settles with its entries within kSettledRange of its largest (below that, a float
// solve's corrections of the small entries lose digits in its narrow range): null otherwise, as
// soon as a column ends unsettled, and then the caller solves with double factors.
inline constexpr double kSettledRange = 0x1p-60;
std::unique_ptr<Matrix> settledSolution(const Matrix& a, const LuFactors& lu, const Matrix* b,
                                        Refinement* report,
                                        const detail::ProgressReporter& reporter);

} // namespace mathmatrix::lapack
