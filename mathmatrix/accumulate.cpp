/*
 * Adds or subtracts multiples of source rows to or from up to four target rows at once, over a
 * range of columns. The entry point picks the sign, a switch picks the row count, and both become
 * template arguments of the one kernel that does the arithmetic. Terms are taken strictly in the
 * order of the sources, which callers choose, since rounding makes the result depend on it.
 */
#include "mathmatrix/detail/accumulate.h"

#include "mathmatrix/mathmatrix.h"

namespace mathmatrix::detail {
namespace {

// Rows sharing a source entry are a compile-time count, so that the compiler keeps the factors
// in registers; the column loop is unrolled twice to overlap the rounding stores.
template <Term kTerm, std::int32_t kRows>
void accumulateFixed(double* const* targets, const double* const* sources, FactorRows factors,
                     std::int32_t depth, std::int32_t begin, std::int32_t end)
{
    double* rows[kRows];
    for (std::int32_t r = 0; r < kRows; ++r) {
        rows[r] = targets[r];
    }
    for (std::int32_t t = 0; t < depth; ++t) {
        bool any = false;
        Extended factor[kRows];
        for (std::int32_t r = 0; r < kRows; ++r) {
            // The step may be negative: with -1, term 2 reads the entry two places before the
            // row's pointer, so factors can run backwards.
            const double f = factors.rows[r][std::ptrdiff_t(t) * factors.step];
            factor[r] = f;
            any |= f != 0.0;
        }
        // A source is skipped only if its factor is zero for all the rows; one nonzero factor
        // makes every row take the term.
        if (!any) {
            continue;
        }
        const double* source = sources[t];
#pragma GCC unroll 2
        for (std::int32_t j = begin; j < end; ++j) {
            const Extended s = source[j];
#pragma GCC unroll 4
            for (std::int32_t r = 0; r < kRows; ++r) {
                if constexpr (kTerm == Term::Add) {
                    // Rounded to double after every term, not once at the end. Keeping a sum in
                    // Extended across terms would change the results.
                    rows[r][j] = static_cast<double>(Extended(rows[r][j]) + s * factor[r]);
                } else {
                    rows[r][j] = static_cast<double>(Extended(rows[r][j]) - s * factor[r]);
                }
            }
        }
    }
}

template <Term kTerm>
void accumulateRows(double* const* targets, std::int32_t rowCount, const double* const* sources,
                    FactorRows factors, std::int32_t depth, std::int32_t begin, std::int32_t end)
{
    switch (rowCount) {
    case 1:
        accumulateFixed<kTerm, 1>(targets, sources, factors, depth, begin, end);
        break;
    case 2:
        accumulateFixed<kTerm, 2>(targets, sources, factors, depth, begin, end);
        break;
    case 3:
        accumulateFixed<kTerm, 3>(targets, sources, factors, depth, begin, end);
        break;
    // Whatever is not 1, 2 or 3 runs as four rows, so callers must pass a count from 1 to 4.
    default:
        accumulateFixed<kTerm, 4>(targets, sources, factors, depth, begin, end);
        break;
    }
}

} // namespace

void accumulateTerms(Term term, double* const* targets, std::int32_t rowCount,
                     const double* const* sources, FactorRows factors, std::int32_t depth,
                     std::int32_t begin, std::int32_t end)
{
    if (begin >= end || depth <= 0) {
        return;
    }
    if (term == Term::Add) {
        accumulateRows<Term::Add>(targets, rowCount, sources, factors, depth, begin, end);
    } else {
        accumulateRows<Term::Subtract>(targets, rowCount, sources, factors, depth, begin, end);
    }
}

} // namespace mathmatrix::detail
