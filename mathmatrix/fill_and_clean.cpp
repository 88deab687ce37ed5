#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/random.h"

#include <cmath>

namespace mathmatrix {

namespace {

// A short draw other than 0: a zero denominator is drawn again, so a real fill never divides
// by zero.
std::int32_t denominatorDraw()
{
    std::int32_t b = detail::shortDraw();
    while (b == 0) {
        b = detail::shortDraw();
    }
    return b;
}

double quotient(std::int32_t a, std::int32_t b)
{
    return static_cast<double>(static_cast<Extended>(a) / static_cast<Extended>(b));
}

} // namespace

void Matrix::FillRandomIntegers()
{
    detail::reseedFromClock();
    DeterminantStale = 1;
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            const std::int32_t s = detail::shortDraw();
            const std::int32_t d = detail::shortDraw();
            // Integer negation: a drawn 0 stays +0.0.
            row[j] = static_cast<double>(s % 2 != 0 ? d : -d);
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
            const std::int32_t s = detail::shortDraw();
            const std::int32_t a = detail::shortDraw();
            const std::int32_t b = denominatorDraw();
            const double q = quotient(a, b);
            row[j] = s % 2 != 0 ? q : -q;
        }
    }
}

void Matrix::RemoveLessThan(double eps)
{
    if (!(eps < 0.0)) {
        Eps = eps;
    }
    DeterminantStale = 1;
    for (std::int32_t i = 0; i < Rows; ++i) {
        double* row = Entries[i];
        for (std::int32_t j = 0; j < Cols; ++j) {
            if (std::fabs(row[j]) < Eps) {
                row[j] = 0.0;
            }
        }
    }
}

void MatrixSingle::FillRandomIntegers(std::int32_t bound)
{
    detail::reseedFromClock();
    if (bound == 0) {
        Value = 0.0;
        return;
    }
    // The draw is never negative, so the remainder lies in 0 .. |bound|-1.
    Value = static_cast<double>(detail::longDraw() % bound);
}

void MatrixSingle::FillRandomReals()
{
    detail::reseedFromClock();
    const std::int32_t a = detail::shortDraw();
    const std::int32_t b = denominatorDraw();
    Value = quotient(a, b);
}

} // namespace mathmatrix
