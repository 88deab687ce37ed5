#include "exact/detail/reporter.h"
#include "exact/exact.h"

#include <bit>
#include <stdexcept>

namespace exact {

// Over the bits of |k| from the highest, as the floating library: a copy of the base at the
// highest bit, then per lower bit a square and, where the bit is set, a product by the base on
// the right. Each product checks its own result's size first.
RationalMatrix RationalMatrix::Power(std::int32_t k, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (k < -kMaxPower || k > kMaxPower) {
        throw std::logic_error("The power must lie between -1000000 and 1000000.");
    }
    if (k == 0) {
        return Identity(Rational(1));
    }
    const detail::Reporter reporter(progress);
    const std::uint32_t exponent = static_cast<std::uint32_t>(k < 0 ? -k : k);
    const int highest = std::bit_width(exponent) - 1;
    const int products = highest + std::popcount(exponent) - 1;
    const double inversion = k < 0 ? 0.3 : 0.0;
    const RationalMatrix base = k < 0 ? Inverse(reporter.part(0.0, inversion).progress()) : *this;
    RationalMatrix result = base;
    int done = 0;
    const auto share = [&](int index) {
        const double from = inversion + (1.0 - inversion) * index / products;
        const double to = inversion + (1.0 - inversion) * (index + 1) / products;
        return reporter.part(from, to).progress();
    };
    for (int bit = highest - 1; bit >= 0; --bit) {
        result = result.Multiply(result, share(done++));
        if ((exponent >> bit) & 1U) {
            result = result.Multiply(base, share(done++));
        }
    }
    return result;
}

} // namespace exact
