// P A = L U with partial pivoting in double precision, on the BLAS kernels of lapack.h, for the
// catalogue's functions (the keypad's eliminations are those of mathmatrix/elimination/).
//
// Blocked by panels of columns: each panel is factored by LAPACK's getrf, and its exchanges, its
// triangular solve and its update of the later columns are made column block by column block.
// The workers take those pieces in the order of a dependency graph: the next panel is factored
// as soon as its columns have taken the previous panel, while the others still update the
// columns further right. Every piece is a BLAS call on a part of the matrix fixed by its order
// alone, so the factors have the same bits for every worker count; and progress is reported,
// and a cancel taken, between the pieces, each of which takes milliseconds.
#pragma once

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/dense_rows.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <vector>

namespace mathmatrix::lapack {

// Single: factors rounded to floats, at twice the speed, only to propose the corrections of a
// refinement whose residuals are extra-precise (as LAPACK's mixed-precision gesv does); such
// factors say nothing of singularity, and their solves may come out infinite or NaN, which the
// refinement takes as not settling.
enum class Precision
{
    Double,
    Single
};

class LuFactors
{
public:
    // Factors the square matrix a. Reports fractions of the reporter's range and throws Cancelled
    // when asked to stop; throws FloatingPointError (overflow) where double factors leave the
    // double range.
    LuFactors(const Matrix& a, const detail::ProgressReporter& reporter,
              Precision precision = Precision::Double);

    std::int32_t order() const { return m_n; }
    Precision precision() const { return m_precision; }
    // L's entries below the diagonal (its diagonal is 1), U's on and above it (double factors).
    const DenseRows& factors() const { return m_factors; }
    double pivot(std::int32_t k) const;
    // The row of a that ended in position k.
    std::int32_t origin(std::int32_t k) const { return m_origin[static_cast<std::size_t>(k)]; }
    bool oddExchanges() const { return m_oddExchanges; }
    // Whether a is singular to working precision by the library's one rule
    // (mathmatrix/elimination/singularity.h), from the pivots and the error scales of the rows;
    // for double factors only.
    bool singular() const;
    // Whether a pivot is zero in a row of a that holds only zeros: no column can pivot there, as
    // the 80-bit eliminations find a column without a pivot (a zero pivot left by cancellation
    // is singular to working precision instead).
    bool hasEmptyPivotRow() const;

    // Solves A X = B in place for the n x cols array x (row stride ldx, 1 for a single column
    // held contiguously), whose rows are in the factors' order: row k holds row origin(k) of B.
    // Blocks of columns are shared out among the workers.
    void solve(double* x, std::int64_t ldx, std::int32_t cols,
               const detail::ProgressReporter& reporter) const;

private:
    std::int32_t m_n;
    Precision m_precision;
    DenseRows m_factors;
    SingleDenseRows m_single;
    std::vector<std::int32_t> m_origin;
    std::vector<double> m_rowScales; // the largest magnitude of a's row origin(k)
    bool m_oddExchanges = false;
};

} // namespace mathmatrix::lapack
