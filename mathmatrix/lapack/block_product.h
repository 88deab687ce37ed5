// Products of dense matrices on the BLAS kernel (dgemm), shared out among the workers by blocks
// of rows whose size depends on the operands' sizes alone, so the bits are the same for every
// worker count.
#pragma once

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/dense_rows.h"

namespace mathmatrix::lapack {

// c := a b for a (rows x inner), b (inner x cols) and c (rows x cols). Reports after each block
// of rows; throws FloatingPointError (overflow) where an entry of c is not finite.
void multiplyByRows(const DenseRows& a, const DenseRows& b, DenseRows& c,
                    const detail::ProgressReporter& reporter);

} // namespace mathmatrix::lapack
