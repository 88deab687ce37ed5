// Residuals b - A x of many columns at once on the BLAS product kernel, with about twice
// double's digits, for the refinement of a batch of solutions (the columns of an inverse).
//
// A and the columns of X are each split without error into three slices, a = a0 + a1 + a2: a0
// on the grid of 2^-s times its row's largest magnitude (of x: its column's), a1 on the grid
// 2^-2s, a2 the rest. With 2s + log2(n) <= 53 bits, the products a0 x0, a0 x1 and a1 x0 of the
// slices, summed over a row, fit a double exactly, in whatever order dgemm sums them; the other
// six products are below 2^-2s of the whole and are summed in plain dgemm, whose rounding
// stays below 2^-95 or so of |A| |x|. Six products in all: about the time of the per-entry
// double-double residual of residual_dot.h for a batch, and the same accuracy for
// the refinement, but at dgemm's pace on the wide vector units.
//
// Each entry depends on its row of A and its column of X alone, whatever the batch.
#pragma once

#include "mathmatrix/lapack/dense_rows.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <vector>

namespace mathmatrix::lapack {

class SlicedResidual
{
public:
    // Slices the rows of the square matrix a, whose entries are finite.
    explicit SlicedResidual(const Matrix& a);

    // The bits of each slice for an order n.
    static std::int32_t sliceBits(std::int32_t n);

    // The working arrays of one batch, kept by a worker from batch to batch.
    struct Scratch
    {
        DenseRows x0{0, 0}, x1{0, 0}, x2{0, 0}, rest{0, 0};
        DenseRows p00{0, 0}, p01{0, 0}, p10{0, 0}, low{0, 0};
    };

    // r(t, i) := b(i, columns[t]) - sum_k a(i, k) x(k, t) for t < count and i < n, where b is
    // the identity when null, column t of X is row t of xt (stride ldx) and r has row stride
    // ldr. Returns false, writing nothing, where the magnitudes of the batch and of a's rows
    // lie so far apart that a slice's products would leave the range of normal doubles (the
    // caller then takes residual_dot.h).
    bool residuals(const double* xt, std::int64_t ldx, std::int32_t count, const Matrix* b,
                   const std::int32_t* columns, double* r, std::int64_t ldr,
                   Scratch& scratch) const;

private:
    std::int32_t m_n;
    std::int32_t m_bits;
    DenseRows m_a0;
    DenseRows m_a1;
    DenseRows m_a2;
    static constexpr std::int32_t kZeroRow = -100000;
    static constexpr std::int32_t kOutOfRange = 100000;
    std::vector<std::int32_t> m_rowExponent; // |a(i, j)| < 2^m_rowExponent[i]
    std::int32_t m_lowest = 0;               // the extremes over the non-zero rows
    std::int32_t m_highest = 0;
    bool m_anyRow = false;
    bool m_usable = true; // no row too large or too small to slice
};

} // namespace mathmatrix::lapack
