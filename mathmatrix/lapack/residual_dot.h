// The residual entry of the refinement: b - a·x carried with about twice double's digits.
#pragma once

#include <cstdint>

namespace mathmatrix::lapack {

// b - (a[0] x[0] + ... + a[n-1] x[n-1]), as accurate as if it were carried with twice double's
// digits and rounded to double once: every product is split exactly into its rounded value and
// its rounding error, and the sum of the rounded values carries its own rounding errors along
// (Ogita, Rump and Oishi's Dot2, in sixteen lanes). An 80-bit sum would keep eleven more bits;
// the refinement needs about as many more bits as the condition number has, up to 1e14 and
// beyond. The value does not depend on the CPU: where it has no fused multiply-add the split
// of the products takes more steps, to the same parts.
double residualEntry(const double* a, const double* x, std::int32_t n, double b);

} // namespace mathmatrix::lapack
