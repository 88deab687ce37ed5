#include "mathmatrix/detail/accumulate.h"

#include "mathmatrix/mathmatrix.h"

namespace mathmatrix::detail {
namespace {

// Rows sharing a source entry are a compile-time count, so that the compiler keeps the factors
// in registers; the column loop is unrolled twice to overlap the rounding stores.
template <std::int32_t kRows>
void accumulateFixed(double* const* targets, const double* const* sources,
                     const double* const* factors, std::int32_t depth, std::int32_t begin,
                     std::int32_t end)
{
    double* rows[kRows];
    for (std::int32_t r = 0; r < kRows; ++r) {
        rows[r] = targets[r];
    }
    for (std::int32_t t = 0; t < depth; ++t) {
        bool any = false;
        Extended factor[kRows];
        for (std::int32_t r = 0; r < kRows; ++r) {
            factor[r] = factors[r][t];
            any |= factors[r][t] != 0.0;
        }
        if (!any) {
            continue;
        }
        const double* source = sources[t];
#pragma GCC unroll 2
        for (std::int32_t j = begin; j < end; ++j) {
            const Extended s = source[j];
#pragma GCC unroll 4
            for (std::int32_t r = 0; r < kRows; ++r) {
                rows[r][j] = static_cast<double>(Extended(rows[r][j]) + s * factor[r]);
            }
        }
    }
}

} // namespace

void accumulateTerms(double* const* targets, std::int32_t rowCount, const double* const* sources,
                     const double* const* factors, std::int32_t depth, std::int32_t begin,
                     std::int32_t end)
{
    if (begin >= end) {
        return;
    }
    switch (rowCount) {
    case 1:
        accumulateFixed<1>(targets, sources, factors, depth, begin, end);
        break;
    case 2:
        accumulateFixed<2>(targets, sources, factors, depth, begin, end);
        break;
    case 3:
        accumulateFixed<3>(targets, sources, factors, depth, begin, end);
        break;
    default:
        accumulateFixed<4>(targets, sources, factors, depth, begin, end);
        break;
    }
}

} // namespace mathmatrix::detail
