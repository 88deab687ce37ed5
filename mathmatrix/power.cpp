/*
 * Raises a square matrix to an integer power by repeated squaring, reading the exponent's bits
 * from the highest down. A negative exponent is turned into a positive one by inverting first and
 * calling the same method on the inverse. The count of products is worked out beforehand, so that
 * each product can be given its slice of the progress range.
 */
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/lapack/block_product.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace mathmatrix {

std::int32_t Matrix::PowerProducts(std::int32_t k)
{
    // The lower bound also keeps INT32_MIN from being negated, which would overflow; a k below it
    // stays negative and yields 0.
    if (k < 0 && k >= -kMaxPower) {
        k = -k;
    }
    if (k <= 1) {
        return 0;
    }
    // One squaring per bit below the highest and one extra product per further set bit: k = 13
    // (1101 in binary) takes 3 + 2 = 5.
    const auto bits = static_cast<std::uint32_t>(k);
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
    if (k == 1) {
        return std::make_unique<Matrix>(*this);
    }
    const std::int32_t products = PowerProducts(k);
    std::int32_t done = 0;
    // Each product gets an equal share of the progress range.
    const auto nextShare = [&] {
        // Must run once per product, since each call moves done on; the loop below makes as many
        // calls as PowerProducts counts.
        Progress share = reporter.part(double(done) / products, double(done + 1) / products);
        ++done;
        return share;
    };
    const std::int32_t n = Rows;
    lapack::DenseRows base(n, n);
    for (std::int32_t i = 0; i < n; ++i) {
        std::copy(Entries[i], Entries[i] + n, base.row(i));
    }
    lapack::DenseRows power(base);
    lapack::DenseRows next(n, n);
    const auto bits = static_cast<std::uint32_t>(k);
    // The highest bit is covered by starting from the base itself. For k = 13 the running exponent
    // goes 1, 2, 3, 6, 12, 13.
    for (int bit = std::bit_width(bits) - 2; bit >= 0; --bit) {
        lapack::multiplyByRows(power, power, next, detail::ProgressReporter(nextShare()));
        std::swap(power, next);
        if ((bits >> bit) & 1U) {
            lapack::multiplyByRows(power, base, next, detail::ProgressReporter(nextShare()));
            std::swap(power, next);
        }
    }
    reporter.report(1.0);
    auto result = std::make_unique<Matrix>(n, n, Matrix::Unfilled{});
    bool nonZero = false;
    for (std::int32_t i = 0; i < n; ++i) {
        const double* row = power.row(i);
        for (std::int32_t j = 0; j < n; ++j) {
            result->Entries[i][j] = detail::freshStore(row[j]);
            nonZero |= row[j] != 0.0;
        }
    }
    result->DeterminantStale = nonZero ? 1 : 0;
    return result;
}

} // namespace mathmatrix
