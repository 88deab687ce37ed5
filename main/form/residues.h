// The automatic clean-up's rule: an entry or a determinant is a rounding residue, and is shown
// as 0, only where it is small both against the threshold and against the magnitudes it was
// computed among. A small entry of small data (5E-7 beside 4 in the inverse of
// diag(2e6, 4)) is a result, not a residue; 1E-17 beside 1 is a residue.
#pragma once

#include "mathmatrix/mathmatrix.h"

namespace workspace {

// Sets to 0 every entry x with |x| < eps and |x| < eps * s, s being the larger of the largest
// magnitudes in x's row and in x's column (taken before anything is set). A negative eps
// counts as the matrix's Eps, the threshold RemoveLessThan keeps then. So it removes a subset
// of what RemoveLessThan(eps) removes. Marks the determinant cache stale when an entry
// changed.
void removeResidues(mathmatrix::Matrix& matrix, double eps);

// The logarithm of the product, over the operand's rows, of each row's largest magnitude:
// the scale of its determinant, without the overflow of the product itself. -infinity when a
// row is all zero (or the operand has no rows).
double logRowScale(const mathmatrix::Matrix& operand);

// Whether |determinant| < eps and |determinant| < eps * exp(logScale), logScale being the
// operand's logRowScale. Never true for a negative eps, as Remove less leaves a single
// number then.
bool isDeterminantResidue(double determinant, double eps, double logScale);

} // namespace workspace
