// The exact mode's arithmetic for the step elimination: rationals of the exact library, every
// operation exact, so that every control check holds.
#pragma once

#include "exact/exact.h"
#include "main/steps/document.h"

#include <cstdint>

namespace workspace::steps {

struct ExactArithmetic
{
    using Number = exact::Rational;
    static constexpr bool kExact = true;

    static bool isZero(const Number& x) { return x.isZero(); }
    static bool isOne(const Number& x) { return x == Number(1); }
    // Only for the floating mode's pivot search and growth guard, which exact steps skip.
    static double magnitude(const Number& x) { return x.abs().toDouble(); }

    static Number quotient(const Number& a, const Number& b) { return a / b; }
    static Number minusProduct(const Number& a, const Number& b, const Number& f)
    {
        return a - b * f;
    }
    static Number product(const Number& a, const Number& d) { return a * d; }
    static Number negate(const Number& x) { return -x; }
    static void store(Number& slot, Number value) { slot = std::move(value); }

    static Number sum(const Number* values, std::int32_t count)
    {
        Number s;
        for (std::int32_t j = 0; j < count; ++j) {
            s = s + values[j];
        }
        return s;
    }

    static Number determinant2(const Number* const* a)
    {
        return a[0][0] * a[1][1] - a[0][1] * a[1][0];
    }
    static Number determinant3(const Number* const* a)
    {
        return a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] +
               a[1][0] * a[0][2] * a[2][1] - a[0][0] * a[1][2] * a[2][1] -
               a[0][1] * a[1][0] * a[2][2] - a[0][2] * a[1][1] * a[2][0];
    }

    static Number difference(const Number& carried, const Number& sum) { return carried - sum; }

    // A fraction's text in parts: -5/3 is negative, digits "5", denominator "3"; an integer
    // has no denominator.
    static NumberText text(const Number& x, char decimalSeparator);
};

} // namespace workspace::steps
