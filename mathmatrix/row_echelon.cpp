/*
 * Answers rank and null space questions from one Gauss-Jordan elimination. The rank is the number
 * of pivot columns, while the null space also reads the reduced entries.
 */
#include "mathmatrix/row_echelon.h"

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/gauss_jordan.h"

namespace mathmatrix {

RowEchelon ReducedRowEchelon(const Matrix& a, const Progress& progress)
{
    return lapack::gaussJordan(a, detail::ProgressReporter(progress));
}

std::int32_t Rank(const Matrix& a, const Progress& progress)
{
    const RowEchelon echelon = lapack::gaussJordan(a, detail::ProgressReporter(progress),
                                                   lapack::EchelonResult::PivotsOnly);
    return static_cast<std::int32_t>(echelon.pivotColumns.size());
}

std::unique_ptr<Matrix> NullSpace(const Matrix& a, const Progress& progress)
{
    const RowEchelon echelon = ReducedRowEchelon(a, progress);
    const Matrix& r = *echelon.reduced;
    const auto rank = static_cast<std::int32_t>(echelon.pivotColumns.size());
    // The loop writes only the 1 and the pivot rows to the left of each free column; the other
    // entries keep the zeros they were constructed with.
    auto basis = std::make_unique<Matrix>(a.Cols, a.Cols - rank);
    std::int32_t next = 0; // the next pivot column's index in pivotColumns
    std::int32_t free = 0; // the basis column of the next free column
    for (std::int32_t col = 0; col < a.Cols; ++col) {
        if (next < rank && echelon.pivotColumns[static_cast<std::size_t>(next)] == col) {
            ++next;
            continue;
        }
        basis->Entries[col][free] = 1.0;
        // Pivot rows from next on have their pivot further right, so they hold zero in this
        // column. With pivots 0 and 1 and a free column 2 holding -1 and 2, the basis vector is
        // (1, -2, 1).
        for (std::int32_t i = 0; i < next; ++i) {
            const double entry = r.Entries[i][col];
            // Negating a zero directly would store -0.0.
            basis->Entries[echelon.pivotColumns[static_cast<std::size_t>(i)]][free] =
                entry == 0.0 ? 0.0 : -entry;
        }
        ++free;
    }
    basis->DeterminantStale = 1;
    return basis;
}

} // namespace mathmatrix
