/*
 * Accumulates a·x - b as rounded sums and running errors in separate lanes, folds the lanes into
 * one pair and negates the result. One template serves two builds, and residualEntry picks between
 * them on each call. Both take the terms in the same lane order, so only the way a product's error
 * is found differs.
 */
#include "mathmatrix/lapack/residual_dot.h"

#include <cmath>

namespace mathmatrix::lapack {
namespace {

// Fixes the summation order, so another count can change the last bits of a residual.
constexpr std::int32_t kLanes = 16;

// s + e = a + b exactly (Knuth's TwoSum: no assumption on the magnitudes).
[[gnu::always_inline]] inline void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double z = s - a;
    e = (a - (s - z)) + (b - z);
}

// p + e = a * b exactly, by a fused multiply-add or by Dekker's splitting into halves.
template <bool kFused>
[[gnu::always_inline]] inline void twoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    if constexpr (kFused) {
        e = __builtin_fma(a, b, -p);
    } else {
        constexpr double kSplitter = 134217729.0; // 2^27 + 1
        const double ca = kSplitter * a;
        // Leaves the top 26 bits of a, so the products of halves below are exact.
        const double ah = ca - (ca - a);
        const double al = a - ah;
        const double cb = kSplitter * b;
        const double bh = cb - (cb - b);
        const double bl = b - bh;
        e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    }
}

template <bool kFused>
[[gnu::always_inline]] inline double dot2(const double* a, const double* x, std::int32_t n,
                                          double b)
{
    double high[kLanes] = {};
    double low[kLanes] = {};
    std::int32_t j = 0;
    for (; j + kLanes <= n; j += kLanes) {
        for (std::int32_t l = 0; l < kLanes; ++l) {
            double p;
            double e;
            twoProduct<kFused>(a[j + l], x[j + l], p, e);
            double s;
            double q;
            twoSum(high[l], p, s, q);
            high[l] = s;
            low[l] += q + e;
        }
    }
    // The tail goes to the first lanes: with n = 35, entries 32 to 34 join lanes 0 to 2.
    for (std::int32_t l = 0; j < n; ++j, ++l) {
        double p;
        double e;
        twoProduct<kFused>(a[j], x[j], p, e);
        double s;
        double q;
        twoSum(high[l], p, s, q);
        high[l] = s;
        low[l] += q + e;
    }
    // Starting from -b puts its cancellation against a·x through twoSum, which keeps the lost bits
    // in error.
    double sum = -b;
    double error = 0.0;
    for (std::int32_t l = 0; l < kLanes; ++l) {
        double s;
        double q;
        twoSum(sum, high[l], s, q);
        sum = s;
        error += q + low[l];
    }
    return -(sum + error);
}

#if defined(__x86_64__)
// Call only after hasFusedMultiplyAdd() returns true; other CPUs lack these instructions.
[[gnu::target("avx2,fma")]] double dot2Fused(const double* a, const double* x, std::int32_t n,
                                             double b)
{
    return dot2<true>(a, x, n, b);
}

bool hasFusedMultiplyAdd()
{
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return fused;
}
#endif

} // namespace

double residualEntry(const double* a, const double* x, std::int32_t n, double b)
{
#if defined(__x86_64__)
    if (hasFusedMultiplyAdd()) {
        return dot2Fused(a, x, n, b);
    }
#endif
    return dot2<false>(a, x, n, b);
}

} // namespace mathmatrix::lapack
