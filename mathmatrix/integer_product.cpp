#include "mathmatrix/detail/integer_product.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace mathmatrix::detail {
namespace {

constexpr std::int32_t kPanelWidth = 8;
// Six rows of eight columns: twelve accumulators, enough to keep both FMA pipes busy, and
// with the two panel registers and a broadcast within the sixteen vector registers.
constexpr std::int32_t kGroupRows = 6;
// Terms per pass: a panel's slice and the operand rows' slices stay in the core's cache.
constexpr std::int32_t kDepthBlock = 256;
constexpr double kExactLimit = 9007199254740992.0; // 2^53

// Adds the finished sums of a group of rows to their targets (only the columns that exist).
void addSums(double* const* targets, std::int32_t rows, std::int32_t column, std::int32_t columns,
             const double (*sums)[kPanelWidth])
{
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < columns; ++c) {
            targets[r][column + c] += sums[r][c];
        }
    }
}

template <std::int32_t kRows>
void groupPortable(const double* const* a, const double* panel, std::int32_t k0, std::int32_t k1,
                   double (*sums)[kPanelWidth])
{
    for (std::int32_t r = 0; r < kRows; ++r) {
        for (std::int32_t c = 0; c < kPanelWidth; ++c) {
            sums[r][c] = 0.0;
        }
    }
    for (std::int32_t k = k0; k < k1; ++k) {
        const double* b = panel + std::size_t(k) * kPanelWidth;
        for (std::int32_t r = 0; r < kRows; ++r) {
            const double x = a[r][k];
            for (std::int32_t c = 0; c < kPanelWidth; ++c) {
                sums[r][c] += x * b[c];
            }
        }
    }
}

template <std::int32_t kRows>
__attribute__((target("avx2,fma"))) void groupAvx2(const double* const* a, const double* panel,
                                                   std::int32_t k0, std::int32_t k1,
                                                   double (*sums)[kPanelWidth])
{
    __m256d low[kRows];
    __m256d high[kRows];
#pragma GCC unroll 8
    for (std::int32_t r = 0; r < kRows; ++r) {
        low[r] = _mm256_setzero_pd();
        high[r] = _mm256_setzero_pd();
    }
    // Unrolled so that the loads and broadcasts of the next terms overlap the present
    // multiply-adds: rolled, the loop runs at half the rate on some cores.
#pragma GCC unroll 4
    for (std::int32_t k = k0; k < k1; ++k) {
        const double* b = panel + std::size_t(k) * kPanelWidth;
        const __m256d b0 = _mm256_loadu_pd(b);
        const __m256d b1 = _mm256_loadu_pd(b + 4);
#pragma GCC unroll 8
        for (std::int32_t r = 0; r < kRows; ++r) {
            const __m256d x = _mm256_broadcast_sd(a[r] + k);
            low[r] = _mm256_fmadd_pd(x, b0, low[r]);
            high[r] = _mm256_fmadd_pd(x, b1, high[r]);
        }
    }
#pragma GCC unroll 8
    for (std::int32_t r = 0; r < kRows; ++r) {
        _mm256_storeu_pd(sums[r], low[r]);
        _mm256_storeu_pd(sums[r] + 4, high[r]);
    }
}

using GroupKernel = void (*)(const double* const*, const double*, std::int32_t, std::int32_t,
                             double (*)[kPanelWidth]);

GroupKernel groupKernel(bool vectorUnits, std::int32_t rows)
{
    static constexpr GroupKernel kPortable[kGroupRows] = {groupPortable<1>, groupPortable<2>,
                                                          groupPortable<3>, groupPortable<4>,
                                                          groupPortable<5>, groupPortable<6>};
    static constexpr GroupKernel kAvx2[kGroupRows] = {groupAvx2<1>, groupAvx2<2>, groupAvx2<3>,
                                                      groupAvx2<4>, groupAvx2<5>, groupAvx2<6>};
    return (vectorUnits ? kAvx2 : kPortable)[rows - 1];
}

} // namespace

double integerMagnitude(const Matrix& m, std::int32_t first, std::int32_t last)
{
    double largest = 0.0;
    for (std::int32_t i = first; i < last; ++i) {
        const double* row = m.Entries[i];
        bool integral = true;
        for (std::int32_t j = 0; j < m.Cols; ++j) {
            // Below 2^53 the conversion to a 64-bit integer truncates exactly; it is inline,
            // where floor() of the baseline instruction set is a library call per entry.
            const double x = std::fabs(row[j]);
            integral &= x < kExactLimit && double(std::int64_t(x)) == x;
            largest = std::max(largest, x);
        }
        if (!integral) {
            return -1.0;
        }
    }
    return largest;
}

bool integerBoundHolds(std::int32_t inner, double largestA, double largestB)
{
    if (largestA < 0.0 || largestB < 0.0) {
        return false;
    }
    // Both factors are integers below 2^53 and the inner size below 2^31: the extended
    // product of the three is exact up to 2^64, and rounds far above 2^53 beyond that.
    const Extended bound = Extended(inner) * Extended(largestA) * Extended(largestB);
    return bound < Extended(kExactLimit);
}

bool integerProductIsExact(const Matrix& a, const Matrix& b)
{
    const double largestA = integerMagnitude(a, 0, a.Rows);
    return largestA >= 0.0 && integerBoundHolds(a.Cols, largestA, integerMagnitude(b, 0, b.Rows));
}

IntegerProduct::IntegerProduct(const Matrix& b)
    : m_right(b), m_depth(b.Rows), m_width(b.Cols),
      m_panelCount((m_width + kPanelWidth - 1) / kPanelWidth),
      m_panels(std::make_unique_for_overwrite<double[]>(std::size_t(m_panelCount) *
                                                        std::size_t(m_depth) * kPanelWidth)),
      m_vectorUnits(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
{
}

void IntegerProduct::packPanels(std::int32_t first, std::int32_t last)
{
    for (std::int32_t panel = first; panel < last; ++panel) {
        const std::int32_t column = panel * kPanelWidth;
        const std::int32_t columns = std::min(kPanelWidth, m_width - column);
        double* target = m_panels.get() + std::size_t(panel) * std::size_t(m_depth) * kPanelWidth;
        for (std::int32_t k = 0; k < m_depth; ++k, target += kPanelWidth) {
            const double* source = m_right.Entries[k] + column;
            for (std::int32_t c = 0; c < kPanelWidth; ++c) {
                target[c] = c < columns ? source[c] : 0.0;
            }
        }
    }
}

void IntegerProduct::computeRows(const Matrix& a, Matrix& result, std::int32_t first,
                                 std::int32_t last, std::int32_t firstPanel,
                                 std::int32_t lastPanel) const
{
    double sums[kGroupRows][kPanelWidth];
    for (std::int32_t k0 = 0; k0 < m_depth; k0 += kDepthBlock) {
        const std::int32_t k1 = std::min(m_depth, k0 + kDepthBlock);
        for (std::int32_t panel = firstPanel; panel < lastPanel; ++panel) {
            const double* values =
                m_panels.get() + std::size_t(panel) * std::size_t(m_depth) * kPanelWidth;
            const std::int32_t column = panel * kPanelWidth;
            const std::int32_t columns = std::min(kPanelWidth, m_width - column);
            for (std::int32_t i = first; i < last; i += kGroupRows) {
                const std::int32_t rows = std::min(kGroupRows, last - i);
                groupKernel(m_vectorUnits, rows)(a.Entries + i, values, k0, k1, sums);
                addSums(result.Entries + i, rows, column, columns, sums);
            }
        }
    }
}

} // namespace mathmatrix::detail
