// The one inner loop of the product, the eliminations and the back substitution: a few target
// rows each take a run of terms, source row times factor, one term after the other.
#pragma once

#include <cstdint>

namespace mathmatrix::detail {

// Most target rows that share one pass over the source rows: each loaded source entry serves
// all of them, and their factors and the source entry fit the eight x87 registers.
inline constexpr std::int32_t kAccumulateRows = 4;

enum class Term
{
    Add,     // target + source * factor: the partial sums of a product
    Subtract // target - source * factor: elimination and back substitution
};

// The factors of one target row: factor t of the row is row[t * step].
struct FactorRows
{
    const double* const* rows;
    std::int32_t step = 1;
};

// For r = 0 .. rowCount-1 (1 to kAccumulateRows), for t = 0 .. depth-1 in this order and for
// every column j in [begin, end):
//   targets[r][j] := double(Extended(targets[r][j]) +- Extended(sources[t][j]) * factor(r, t))
// one rounding per store, so each partial result is a double, exactly as a loop over the
// terms of one entry at a time would leave it. A term whose factors are zero for every row is
// left out: the sources are finite, so it would add only zeros, which change no non-zero
// value (the stores are plain: a zero target may come out with the other sign).
void accumulateTerms(Term term, double* const* targets, std::int32_t rowCount,
                     const double* const* sources, FactorRows factors, std::int32_t depth,
                     std::int32_t begin, std::int32_t end);

} // namespace mathmatrix::detail
