// mathmatrix/elimination/: the eliminations behind the determinant, the triangular form, LU,
// the step form, Solve and the inverses, one file pair per algorithm.
//
// Gaussian elimination shared by Determinant, Triangular, StepForm, Solve and Inverse.
//
// The elimination runs column by column (right-looking): at column i, row i has already been
// reduced by the pivot rows 0 .. i-1 and every lower row has been reduced by the same pivots in
// the same order, so each entry sees exactly the sequence of updates of the row-by-row order,
// T[p][j] := T[p][j] - T[i][j] * f with f = T[p][i] / T[i][i] rounded to double, one rounding
// per store. An exactly zero pivot is exchanged with the first lower row whose entry in its
// column is non-zero; a matrix that needs no exchange gets the row-by-row values bit for bit.
//
// That order fails where a small pivot makes the entries grow: the results lose their digits
// although the matrix is well conditioned. So the eliminations keep the largest magnitude they
// store in the eliminated rows, and the operations take their result from partial pivoting
// (the largest entry of each column exchanged up) where it grew too much or where a column
// has no pivot.
#pragma once

#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace mathmatrix::detail {

// What to do at a column whose pivot is 0.0 with only zeros below it.
enum class AtZeroColumn
{
    Skip, // go on with the next column
    Stop  // stop: the matrix is singular
};

// How an entry of the working copy is written. As SetCell writes it, a computed value equal to
// the stored one (a zero of the other sign) is not written; a plain store may leave the other
// zero sign. Every non-zero value is the same either way, as the sign of a zero never changes
// a non-zero result of + - * / here, so the plain store serves where no zero is shown.
enum class Writes
{
    AsSetCell,
    Plain
};

// How the pivot of a column is chosen.
enum class Pivoting
{
    // The diagonal entry, exchanged only when it is exactly zero (with the first lower row whose
    // entry in the column is non-zero).
    OnlyAtZero,
    // The entry of largest magnitude on or below the diagonal, the first such row on a tie; a
    // column whose entries there are all zero has no pivot.
    Partial
};

struct EliminationOutcome
{
    std::int32_t zeroColumn = -1; // first column (before the last) left without a pivot
    std::int32_t exchanges = 0;
    bool changed = false; // some entry was written or some rows exchanged
    // The largest magnitude among the eliminated rows' entries (as the elimination stores them:
    // the blocked one reads the lower rows once per block of pivots) and among the operand's.
    double largestStored = 0.0;
    double largestOperand = 0.0;
};

// Growth beyond 2^32 times the operand's largest magnitude costs the results about ten of their
// sixteen digits; ordinary matrices stay far below it (random ones of order 1000 grow by about
// 10^6 without pivot search).
inline constexpr int kGrowthLimitExponent = 32;

inline bool grewTooMuch(const EliminationOutcome& outcome)
{
    return outcome.largestStored > std::ldexp(outcome.largestOperand, kGrowthLimitExponent);
}

// Whether every column of an elimination that ran through, the last one included, has a pivot.
inline bool hasEveryPivot(const EliminationOutcome& outcome, const double* const* rows,
                          std::int32_t n)
{
    return outcome.zeroColumn < 0 && (n == 0 || rows[n - 1][n - 1] != 0.0);
}

inline double largestMagnitude(const double* values, std::int32_t count)
{
    double largest = 0.0;
    for (std::int32_t j = 0; j < count; ++j) {
        largest = std::max(largest, std::fabs(values[j]));
    }
    return largest;
}

// Fraction of the elimination's work done before column i of n.
inline double eliminationProgress(std::int32_t i, std::int32_t n)
{
    const double left = double(n - i) / n;
    return 1.0 - left * left * left;
}

struct NoRightSide
{
    void exchange(std::int32_t, std::int32_t) {}
    void reduce(std::int32_t, std::int32_t, double) {}
    void pivotRowDone(std::int32_t) {}
};

// The right-hand column of StepForm, given the same row operations as the matrix.
class ColumnRightSide
{
public:
    explicit ColumnRightSide(std::vector<double>& values) : m_b(values.data()) {}

    void exchange(std::int32_t i, std::int32_t r)
    {
        if (m_b[i] != m_b[r]) {
            std::swap(m_b[i], m_b[r]);
            m_changed = true;
        }
    }
    void reduce(std::int32_t p, std::int32_t i, double f)
    {
        m_changed |=
            storeIfChanged(m_b[p], toDouble(Extended(m_b[p]) - Extended(m_b[i]) * Extended(f)));
    }
    void pivotRowDone(std::int32_t i) { requireFinite(m_b[i]); }
    bool changed() const { return m_changed; }

private:
    double* m_b;
    bool m_changed = false;
};

// The row that pivots column i: with partial pivoting the first of the largest magnitude from
// row i on, else row i or, at an exact zero, the first lower row with a non-zero entry there;
// n when the column has no pivot.
inline std::int32_t pivotRowOf(const double* const* rows, std::int32_t n, std::int32_t i,
                               Pivoting pivoting)
{
    if (pivoting == Pivoting::Partial) {
        std::int32_t best = i;
        double largest = std::fabs(rows[i][i]);
        for (std::int32_t r = i + 1; r < n; ++r) {
            const double magnitude = std::fabs(rows[r][i]);
            if (magnitude > largest) {
                largest = magnitude;
                best = r;
            }
        }
        return largest == 0.0 ? n : best;
    }
    std::int32_t r = i;
    while (r < n && rows[r][i] == 0.0) {
        ++r;
    }
    return r;
}

template <Writes kWrites, class RightSide>
EliminationOutcome eliminate(double** rows, std::int32_t n, AtZeroColumn atZero, RightSide& rhs,
                             const ProgressReporter& reporter,
                             Pivoting pivoting = Pivoting::OnlyAtZero)
{
    EliminationOutcome outcome;
    for (std::int32_t p = 0; p < n; ++p) {
        outcome.largestOperand = std::max(outcome.largestOperand, largestMagnitude(rows[p], n));
    }
    const std::int32_t stride = ProgressReporter::stride(n);
    for (std::int32_t i = 0; i < n; ++i) {
        if (i % stride == 0) {
            reporter.report(eliminationProgress(i, n));
        }
        // The last diagonal entry pivots nothing, so it needs no exchange.
        if ((rows[i][i] == 0.0 || pivoting == Pivoting::Partial) && i < n - 1) {
            const std::int32_t r = pivotRowOf(rows, n, i, pivoting);
            if (r == n) {
                requireFinite(rows[i], n);
                outcome.largestStored =
                    std::max(outcome.largestStored, largestMagnitude(rows[i], n));
                rhs.pivotRowDone(i);
                if (outcome.zeroColumn < 0) {
                    outcome.zeroColumn = i;
                }
                if (atZero == AtZeroColumn::Stop) {
                    return outcome;
                }
                continue;
            }
            if (r != i) {
                std::swap(rows[i], rows[r]);
                rhs.exchange(i, r);
                ++outcome.exchanges;
                outcome.changed = true;
            }
        }
        // Row i is final from here on. An overflow in it is caught now, before a division by
        // an infinite pivot could turn it into harmless-looking zeros.
        const double* pivotRow = rows[i];
        requireFinite(pivotRow, n);
        outcome.largestStored = std::max(outcome.largestStored, largestMagnitude(pivotRow, n));
        rhs.pivotRowDone(i);
        const Extended pivot = pivotRow[i];
        for (std::int32_t p = i + 1; p < n; ++p) {
            double* row = rows[p];
            const double f = toDouble(Extended(row[i]) / pivot);
            // A zero factor subtracts only zeros: nothing would be stored.
            if (f == 0.0) {
                continue;
            }
            requireFinite(f);
            outcome.changed = true;
            const Extended factor = f;
            for (std::int32_t j = i; j < n; ++j) {
                const double value = toDouble(Extended(row[j]) - Extended(pivotRow[j]) * factor);
                if constexpr (kWrites == Writes::AsSetCell) {
                    storeIfChanged(row[j], value);
                } else {
                    row[j] = value;
                }
            }
            // Every value the row takes counts, as growth that cancels out later cost digits.
            outcome.largestStored =
                std::max(outcome.largestStored, largestMagnitude(row + i, n - i));
            rhs.reduce(p, i, f);
        }
    }
    return outcome;
}

// The product of the diagonal, d := u[i][i] * d for i = 1 .. n-1 from d = u[0][0], rounded to
// double after every multiplication. Throws FloatingPointError on overflow.
double diagonalProduct(const double* const* rows, std::int32_t n);

// The determinant from an elimination that stopped at its first zero column, or ran through:
// zero without a pivot, else the diagonal product with the sign of the row exchanges.
double determinantAfterElimination(const EliminationOutcome& outcome, const double* const* rows,
                                   std::int32_t n);

} // namespace mathmatrix::detail
