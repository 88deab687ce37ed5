/*
 * Raises a square matrix to a whole power by repeated squaring; a negative power inverts first,
 * then raises the inverse. PowerProducts must count exactly the Multiply calls that Power makes,
 * because the progress shares are cut from that count.
 */
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <bit>
#include <stdexcept>

namespace mathmatrix {

std::int32_t Matrix::PowerProducts(std::int32_t k)
{
    // The lower bound keeps INT32_MIN from being negated, which would overflow.
    if (k < 0 && k >= -kMaxPower) {
        k = -k;
    }
    if (k <= 1) {
        return 0;
    }
    const auto bits = static_cast<std::uint32_t>(k);
    // One squaring per bit below the top one, one more product per further set bit: 13 (binary
    // 1101) gives 3 + 2 = 5.
    return static_cast<std::int32_t>(std::bit_width(bits) - 1 + std::popcount(bits) - 1);
}

std::unique_ptr<Matrix> Matrix::Power(std::int32_t k, const Progress& progress) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (k < -kMaxPower || k > kMaxPower) {
        throw std::logic_error("The power must lie between -1000000 and 1000000.");
    }
    if (k == 0) {
        return Identity(1.0);
    }
    const detail::ProgressReporter reporter(progress);
    if (k < 0) {
        // The inversion costs about as much as one product; it gets that share of the progress.
        const double share = 1.0 / (PowerProducts(k) + 1);
        const std::unique_ptr<Matrix> inverse = InversePivoting(reporter.part(0.0, share));
        return inverse->Power(-k, reporter.part(share, 1.0));
    }
    // Zero for k = 1, but then the loop never runs and nextShare never divides by it.
    const std::int32_t products = PowerProducts(k);
    std::int32_t done = 0;
    // Each product gets an equal share of the progress range.
    const auto nextShare = [&] {
        const Progress share = reporter.part(double(done) / products, double(done + 1) / products);
        ++done;
        return share;
    };
    // The copy accounts for the top bit; for k = 13 the exponent then runs 1, 2, 3, 6, 12, 13.
    auto result = std::make_unique<Matrix>(*this);
    const auto bits = static_cast<std::uint32_t>(k);
    for (int bit = std::bit_width(bits) - 2; bit >= 0; --bit) {
        result = result->Multiply(*result, nextShare());
        if ((bits >> bit) & 1U) {
            result = result->Multiply(*this, nextShare());
        }
    }
    reporter.report(1.0);
    return result;
}

} // namespace mathmatrix
