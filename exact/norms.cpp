#include "exact/detail/reporter.h"
#include "exact/detail/sizes.h"
#include "exact/exact.h"

#include <cmath>

namespace exact {
namespace {

// sqrt(x) for x >= 0 as a double within one unit in the last place: x is scaled by an even
// power of two into the double range, rounded once, its root rounded once, and scaled back.
double squareRoot(const Rational& x)
{
    if (x.isZero()) {
        return 0.0;
    }
    const slong bits = static_cast<slong>(fmpz_bits(fmpq_numref(x.raw()))) -
                       static_cast<slong>(fmpz_bits(fmpq_denref(x.raw())));
    const slong half = bits / 2;
    Rational scaled;
    if (half >= 0) {
        fmpq_div_2exp(scaled.raw(), x.raw(), static_cast<ulong>(2 * half));
    } else {
        fmpq_mul_2exp(scaled.raw(), x.raw(), static_cast<ulong>(-2 * half));
    }
    const double root = std::sqrt(scaled.toDouble());
    if (half > 2000) {
        return HUGE_VAL;
    }
    if (half < -2000) {
        return 0.0;
    }
    return std::ldexp(root, static_cast<int>(half));
}

} // namespace

double RationalMatrix::NormFrobenius(const Progress& progress) const
{
    detail::Meter meter{detail::Reporter(progress)};
    Rational sum;
    Rational square;
    for (std::int32_t i = 0; i < rows(); ++i) {
        for (std::int32_t j = 0; j < cols(); ++j) {
            const fmpq* x = fmpq_mat_entry(m_value, i, j);
            fmpq_mul(square.raw(), x, x);
            fmpq_add(sum.raw(), sum.raw(), square.raw());
            meter.add(detail::entryUnits(sum.raw(), square.raw()), static_cast<double>(i) / rows());
        }
    }
    return squareRoot(sum);
}

} // namespace exact
