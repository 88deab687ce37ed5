// Whether a square matrix is singular to working precision, judged from an LU factorisation
// P A = L U of it: any elimination's (without pivot search, with partial pivoting, LAPACK's
// getrf).
//
// A matrix that is singular in exact arithmetic rarely leaves an exact zero pivot: rounding
// leaves a residue, of the size of the rounding errors committed in the pivot's row. Those
// errors are at most about n x 2^-53 times the magnitudes the row held on the way: its entries
// in the operand, and what the elimination subtracted from it, l_ki x (row i of U). So each
// pivot is compared with the row's error scale
//
//   e_k = max( max_j |a_{origin(k), j}| ,  sum_{i<k} |l_ki| x max_{j>=i} |u_ij| )
//
// and the matrix is singular when |u_kk| <= kSingularPivotFactor x n x 2^-53 x e_k for some k
// (an exact zero pivot always counts). The second term matters where a row grows and cancels:
// the last row of a matrix whose rows sum to zero ends as a residue of the sizes it passed
// through, far above its own entries' rounding.
//
// Scaling the matrix, or any of its rows, by a non-zero factor scales u_kk and e_k alike, so
// the verdict is invariant under such scaling: diag(1e-200, 1e-200) and a matrix whose rows run
// from 1e-100 to 1e99 are not singular. Where no rounding happens at all (integer matrices
// whose elimination stays exact, as Pascal's) the pivots are exact and only a true zero refuses.
#pragma once

#include <cstdint>

namespace mathmatrix::detail {

// pivots[k]: u_kk of the factorisation; rowScales[k]: the error scale e_k of the row that ended
// in position k (rowErrorScales below). n entries each; n = 0 (the empty matrix) is not
// singular.
bool singularToWorkingPrecision(const double* pivots, const double* rowScales, std::int32_t n);

// The smallest |u_kk| / (n x 2^-53 x rowScales[k]) over k: the matrix is singular where it is
// at most kSingularPivotFactor. 0 for an exact zero pivot, +infinity for n = 0.
double smallestPivotRatio(const double* pivots, const double* rowScales, std::int32_t n);

// The error scales e_k from the factors, in place: scales[k] holds max_j |a_{origin(k), j}| on
// entry (the operand's row that ended in position k) and e_k on return.
// Row storage: u[k][j] = u_kj for j >= k, factors[k][i] = l_ki for i < k (other entries are
// not read).
void rowErrorScales(const double* const* u, const double* const* factors, std::int32_t n,
                    double* scales);
// LAPACK's storage of getrf: column-major with leading dimension ld, L's unit diagonal implied:
// u_ij = lu[i + j ld] for j >= i, l_ki = lu[k + i ld] for i < k.
void rowErrorScalesColumnMajor(const double* lu, std::int32_t ld, std::int32_t n, double* scales);

} // namespace mathmatrix::detail
