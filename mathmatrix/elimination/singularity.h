// Whether a square matrix is singular to working precision, judged from an LU factorisation of
// it: any elimination's (without pivot search, with partial pivoting, LAPACK's getrf).
//
// A matrix that is singular in exact arithmetic rarely leaves an exact zero pivot: rounding
// leaves a residue instead, of the size of the rounding errors committed in the pivot's row.
// Those errors are at most about n x 2^-53 times the row's magnitudes, so the rule compares
// each pivot with the largest magnitude of the operand's row that ended in its position:
//
//   singular  when  |u_kk| <= kSingularPivotFactor x n x 2^-53 x max_j |a_{origin(k), j}|
//                   for some k (an exact zero pivot always counts).
//
// Scaling the matrix, or any of its rows, by a non-zero factor scales both sides of every
// test alike, so the verdict is scale-invariant in that sense: diag(1e-200, 1e-200) and a
// matrix whose rows run from 1e-100 to 1e99 are not singular. The verdict depends on the
// factorisation; partial pivoting's is the one that decides (see mathmatrix.h).
#pragma once

#include <cstdint>

namespace mathmatrix::detail {

// pivots[k]: u_kk of the factorisation; rowScales[k]: the largest magnitude among the entries
// of the operand's row that ended in position k (a row of zeros gives 0). n entries each; n = 0
// (the empty matrix) is not singular.
bool singularToWorkingPrecision(const double* pivots, const double* rowScales, std::int32_t n);

// The smallest |u_kk| / (n x 2^-53 x rowScales[k]) over k: the rule refuses where it is at
// most kSingularPivotFactor. 0 for an exact zero pivot, +infinity for n = 0.
double smallestPivotRatio(const double* pivots, const double* rowScales, std::int32_t n);

} // namespace mathmatrix::detail
