// The reduced row echelon form of a matrix of any shape, and what it tells: the rank and a
// basis of the null space.
//
// Gauss-Jordan elimination, column by column from the left, with scaled partial pivoting. Each
// row i carries its error scale e_i as the inverses judge singularity (mathmatrix.h): the larger
// of its largest |entry| in A and sum |f| x (largest |entry| of the pivot row right of its
// pivot, as it is at that pivot) over the multiples f of pivot rows subtracted from it. A
// candidate of a column (on or below the current row) counts as zero when
// |a_ic| <= kSingularPivotFactor x max(Rows, Cols) x 2^-53 x e_i, what rounding leaves of an
// entry that eliminates to zero; the pivot is the candidate of largest |a_ic| / e_i, the first
// such row on a tie. The verdict holds alike for every scaling of the rows:
// diag(1e150, 1, 1e-150) has rank 3, [[1, 2, 3], [4, 5, 6], [7, 8, 9]] rank 2.
// A column without a pivot is passed over with its remaining candidates set to 0.0; a pivot row
// is divided by its pivot (the pivot becomes 1.0) and subtracted from every other row, its
// column becoming exactly 0.0 there; zeros of the result are +0.
//
// The arithmetic is double precision on the BLAS kernels (mathmatrix/lapack/gauss_jordan.h):
// panels of columns take their pivots by the rule above, and the columns right of a panel take
// its eliminations in one product, so an entry is rounded at each panel rather than at each
// pivot; results agree with a column-by-column 80-bit elimination to rounding, not bit for bit.
// The pieces of work have sizes fixed by the matrix alone, so the result is the same bits for
// every worker count. Progress is reported and a cancel taken between the pieces.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mathmatrix {

struct RowEchelon
{
    std::unique_ptr<Matrix> reduced;        // Rows x Cols, determinant cache stale
    std::vector<std::int32_t> pivotColumns; // increasing; their count is the rank
};

// Any shape, 0 x 0 included (rank 0). A non-finite intermediate throws FloatingPointError
// (overflow).
RowEchelon ReducedRowEchelon(const Matrix& a, const Progress& progress = {});

std::int32_t Rank(const Matrix& a, const Progress& progress = {});

// A basis of { x : A x = 0 } as the columns of a Cols x (Cols - rank) matrix, one per column
// of A without a pivot, in order: the basis vector of free column f has 1 in row f, -R(i, f)
// in the row of the i-th pivot column, 0 elsewhere (R the reduced form). A matrix of full
// column rank gives Cols x 0.
std::unique_ptr<Matrix> NullSpace(const Matrix& a, const Progress& progress = {});

} // namespace mathmatrix
