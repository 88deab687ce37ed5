// Gauss-Jordan elimination blocked by panels of columns on the BLAS kernels of lapack.h, for the
// reduced row echelon form (row_echelon.h states the pivot rule and the shape of the result).
//
// Within a panel the columns are taken one by one, each pivot chosen by the rule on the panel's
// entries, which are up to date, and the panel's other rows eliminated at once; the panel's
// columns sit in an array of their own meanwhile, column by column, so that a pivot's search and
// elimination read each column whole. The rule's error scales need each pivot row's largest
// entry right of its pivot at the moment it is chosen, so the pivot row's part right of the
// panel is brought up to date then (a gemv over the panel's earlier pivot rows) and kept; once
// the panel is done, every row right of the panel takes all its pivot rows in one product
// (dgemm), above the pivots as well as below. Rows stay where they are in memory and are put in
// pivot order at the end.
//
// Every piece (a block of columns of a pivot row, a chunk of the panel's rows, a tile of the
// update) has a size fixed by the matrix alone, so the result has the same bits for every worker
// count. Worker 0 takes a panel's pivots, which follow each other too fast to share; all the
// workers share the update after the panel. Progress is reported, and a cancel taken, between
// the pieces.
#pragma once

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/row_echelon.h"

namespace mathmatrix::lapack {

enum class EchelonResult
{
    Reduced,   // the reduced form and its pivot columns
    PivotsOnly // the pivot columns alone (RowEchelon::reduced left empty)
};

// Throws FloatingPointError (overflow) where an entry leaves the double range, Cancelled when the
// reporter is told to stop.
RowEchelon gaussJordan(const Matrix& a, const detail::ProgressReporter& reporter,
                       EchelonResult wanted = EchelonResult::Reduced);

} // namespace mathmatrix::lapack
