/*
 * Fills matrices and single values with random numbers, and zeroes small matrix entries. Each fill
 * reseeds from the clock first and then draws entry by entry in row order. The matrix methods
 * write entries directly, so they mark the cached determinant stale themselves.
 */
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <cmath>
#include <cstdlib>

namespace mathmatrix {
namespace {

// A zero denominator is drawn again: the quotient must exist.
std::int32_t nonZeroShortDraw()
{
    std::int32_t draw = detail::shortDraw();
    while (draw == 0) {
        draw = detail::shortDraw();
    }
    return draw;
}

} // namespace

void Matrix::FillRandomIntegers()
{
    detail::reseedFromClock();
    DeterminantStale = 1;
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            // Only the lowest bit of the sign draw counts: draws 3 and 7 store 7, draws 4 and 7
            // store -7.
            const std::int32_t sign = detail::shortDraw();
            const std::int32_t magnitude = detail::shortDraw();
            // Integer negation: a drawn 0 stays +0.0.
            row[j] = static_cast<double>((sign & 1) != 0 ? magnitude : -magnitude);
        }
    }
}

void Matrix::FillRandomReals()
{
    detail::reseedFromClock();
    DeterminantStale = 1;
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            const std::int32_t sign = detail::shortDraw();
            const std::int32_t numerator = detail::shortDraw();
            const std::int32_t denominator = nonZeroShortDraw();
            const double quotient = detail::toDouble(Extended(numerator) / Extended(denominator));
            // Floating negation: a zero numerator with an even sign draw stores -0.0.
            row[j] = (sign & 1) != 0 ? quotient : -quotient;
        }
    }
}

void Matrix::RemoveLessThan(double eps)
{
    // A negative eps leaves the stored threshold unchanged, and the pass below then cleans with
    // that one.
    if (!(eps < 0.0)) {
        Eps = eps;
    }
    DeterminantStale = 1;
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            // The comparison is strict: with Eps 0.5, -0.4 becomes 0.0 but 0.5 stays; with Eps 0
            // nothing changes.
            if (std::fabs(row[j]) < Eps) {
                row[j] = 0.0;
            }
        }
    }
}

void MatrixSingle::FillRandomIntegers(std::int32_t bound)
{
    detail::reseedFromClock();
    // A remainder by zero is undefined, so bound 0 gets its own result.
    if (bound == 0) {
        Value = 0.0;
        return;
    }
    // Truncating remainder: the draw is never negative, so the result lies in 0 .. |bound|-1.
    const std::int64_t draw = detail::longDraw();
    // The sign of bound has no effect: a draw of 17 gives 2 for both 5 and -5.
    Value = static_cast<double>(draw % static_cast<std::int64_t>(bound));
}

void MatrixSingle::FillRandomReals()
{
    detail::reseedFromClock();
    const std::int32_t numerator = detail::shortDraw();
    const std::int32_t denominator = nonZeroShortDraw();
    Value = detail::toDouble(Extended(numerator) / Extended(denominator));
}

} // namespace mathmatrix
