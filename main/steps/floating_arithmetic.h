// The floating mode's arithmetic for the step elimination: the value library's own rules, so
// that the steps of Tri, Det and Inv end in the keypad's bits. Every intermediate is carried in
// Extended (80 bits) and rounded to double where the library stores a value: a factor, an
// entry, a product of the determinant. An entry is written as SetCell writes it, so that a
// computed zero of the other sign leaves the stored one (the zeros of Tri's result).
#pragma once

#include "main/steps/document.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace workspace::steps {

struct FloatingArithmetic
{
    using Number = double;
    using Extended = mathmatrix::Extended;
    static constexpr bool kExact = false;

    static bool isZero(double x) { return x == 0.0; }
    static bool isOne(double x) { return x == 1.0; }
    static double magnitude(double x) { return std::fabs(x); }

    // Every entry of a matrix is finite, so a value that is not means an overflow.
    static double finite(double x)
    {
        if (!std::isfinite(x)) {
            throw mathmatrix::FloatingPointError(mathmatrix::FloatingPointError::Fault::Overflow);
        }
        return x;
    }

    // a / b, rounded once.
    static double quotient(double a, double b)
    {
        return finite(static_cast<double>(Extended(a) / Extended(b)));
    }
    // a - b * f, product and difference unrounded, the result rounded once.
    static double minusProduct(double a, double b, double f)
    {
        return finite(static_cast<double>(Extended(a) - Extended(b) * Extended(f)));
    }
    // The determinant's running product d := a * d, rounded once.
    static double product(double a, double d)
    {
        return finite(static_cast<double>(Extended(a) * Extended(d)));
    }
    static double negate(double x) { return -x; }

    // SetCell's rule: only a value that compares unequal is written.
    static void store(double& slot, double value)
    {
        if (value != slot) {
            slot = value;
        }
    }

    // A row's sum for the control column: added left to right in Extended, rounded once.
    static double sum(const double* values, std::int32_t count)
    {
        Extended s = 0.0L;
        for (std::int32_t j = 0; j < count; ++j) {
            s += values[j];
        }
        return finite(static_cast<double>(s));
    }

    // Det's closed formulas: the 2 x 2 difference of products, and for order 3 the six
    // products left to right in the order written, each bracket's terms added left to right,
    // one rounding at the end.
    static double determinant2(const double* const* a)
    {
        return finite(
            static_cast<double>(Extended(a[0][0]) * a[1][1] - Extended(a[0][1]) * a[1][0]));
    }
    static double determinant3(const double* const* a)
    {
        const Extended plus = Extended(a[0][0]) * a[1][1] * a[2][2] +
                              Extended(a[0][1]) * a[1][2] * a[2][0] +
                              Extended(a[1][0]) * a[0][2] * a[2][1];
        const Extended minus = Extended(a[0][0]) * a[1][2] * a[2][1] +
                               Extended(a[0][1]) * a[1][0] * a[2][2] +
                               Extended(a[0][2]) * a[1][1] * a[2][0];
        return finite(static_cast<double>(plus - minus));
    }

    // The editor's text: 15 significant digits.
    static NumberText text(double x, char decimalSeparator)
    {
        return numberText(x, decimalSeparator);
    }

    // carried - sum, rounded once: the control column's disagreement with the row.
    static double difference(double carried, double sum)
    {
        return finite(static_cast<double>(Extended(carried) - Extended(sum)));
    }
};

} // namespace workspace::steps
