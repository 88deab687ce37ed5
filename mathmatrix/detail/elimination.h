// Gaussian elimination shared by Determinant, Triangular, StepForm, Solve and Inverse.
#pragma once

#include "mathmatrix/detail/progress_scope.h"

#include <cstdint>

namespace mathmatrix::detail {

// What to do at a column whose pivot is 0.0 with no lower row to exchange it with.
enum class ZeroColumn
{
    Skip, // go on with the next column (Triangular)
    Stop, // stop: the matrix is singular (Determinant)
    Fail  // throw std::logic_error "Unable to made steps from this matrix" (StepForm)
};

struct Elimination
{
    double** rows = nullptr; // n row pointers of the n x n working copy; exchanges swap them
    std::int32_t n = 0;
    double** rhs = nullptr; // optional n row pointers of right-hand sides, rhsWidth each
    std::int32_t rhsWidth = 0;
    ZeroColumn zeroColumn = ZeroColumn::Skip;
    // Store each row's factor in place of the residue it leaves below the diagonal (the
    // residue is never read again when only the upper part and the right-hand sides matter).
    bool keepFactors = false;
    // Check the right-hand sides for overflow as their rows are finished; otherwise the caller
    // checks them afterwards.
    bool checkRhs = true;
};

struct EliminationOutcome
{
    bool complete = true;      // false when stopped at a column without pivot
    bool oddExchanges = false; // an odd number of row exchanges was made
    bool changed = false;      // an entry of the working copy changed
    bool rhsChanged = false;   // an entry of the right-hand sides changed
};

// Column by column: for each pivot column i, every lower row p with a non-zero entry in column
// i gets f = row_p[i] / row_i[i] (rounded to double) and row_p[j] -= row_i[j] * f for
// j = i .. n-1, each step carried in Extended and rounded once, stored as SetCell stores. This
// applies to every entry the same operations in the same order as reducing row by row. A pivot
// of exactly 0.0 is exchanged with the first lower row that has a non-zero entry in its column.
// With zeroColumn == Fail, a step form whose last diagonal entry is 0.0 is refused too, so that
// back substitution never divides by zero. Throws FloatingPointError on overflow and Cancelled.
EliminationOutcome eliminate(const Elimination& job, ProgressScope& progress);

// True when every entry below the diagonal of the n x n rows is exactly 0.0.
bool isUpperTriangular(double* const* rows, std::int32_t n);

// rows[0][0] x rows[1][1] x ..., rounded to double after each multiplication (n >= 1).
double diagonalProduct(double* const* rows, std::int32_t n);

// The determinant of rows eliminated by eliminate(): the signed product of the diagonal, or
// 0.0 when the elimination stopped at a column without pivot.
double eliminatedDeterminant(double* const* rows, std::int32_t n,
                             const EliminationOutcome& outcome);

} // namespace mathmatrix::detail
