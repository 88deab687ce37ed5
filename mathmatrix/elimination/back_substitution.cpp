#include "mathmatrix/elimination/back_substitution.h"

#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/parallel.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace mathmatrix::detail {
namespace {

// Rows solved per tile, and solved rows per pass over a tile: the sources of a pass (256 rows
// of a column block) stay in the core's cache while every row group of the tile takes them.
constexpr std::int32_t kTileRows = 64;
constexpr std::int32_t kSourceRows = 256;

void subtractTerms(const double* const* u, double** x, const double* const* descending,
                   std::int32_t n, std::int32_t top, std::int32_t count, std::int32_t high,
                   std::int32_t low, std::int32_t begin, std::int32_t end)
{
    const double* factors[kAccumulateRows];
    double* targets[kAccumulateRows];
    for (std::int32_t r = 0; r < count; ++r) {
        targets[r] = x[top - r];
        factors[r] = u[top - r] + high; // u[i][j] for j = high, high-1, ..., low
    }
    accumulateTerms(Term::Subtract, targets, count, descending + (n - 1 - high), {factors, -1},
                    high - low + 1, begin, end);
}

// Columns [begin, end) of every row, a tile of rows at a time from the bottom. Each row i takes
// its terms j = n-1 .. i+1 in that order: first those of the rows below its tile, a pass of
// solved rows at a time, shared by four rows at once; then those of its own tile, the rows
// i-3 .. i sharing the terms down to i+1; then, inside its group, the terms of the rows just
// solved above it, and the division.
bool solveColumns(const double* const* u, double** x, const double* const* descending,
                  std::int32_t n, std::int32_t begin, std::int32_t end)
{
    bool finite = true;
    for (std::int32_t tileTop = n - 1; tileTop >= 0; tileTop -= kTileRows) {
        const std::int32_t tileBottom = std::max(0, tileTop - kTileRows + 1);
        for (std::int32_t high = n - 1; high > tileTop; high -= kSourceRows) {
            const std::int32_t low = std::max(tileTop + 1, high - kSourceRows + 1);
            for (std::int32_t top = tileTop; top >= tileBottom; top -= kAccumulateRows) {
                const std::int32_t count = std::min(kAccumulateRows, top - tileBottom + 1);
                subtractTerms(u, x, descending, n, top, count, high, low, begin, end);
            }
        }
        for (std::int32_t top = tileTop; top >= tileBottom; top -= kAccumulateRows) {
            const std::int32_t count = std::min(kAccumulateRows, top - tileBottom + 1);
            if (top < tileTop) {
                subtractTerms(u, x, descending, n, top, count, tileTop, top + 1, begin, end);
            }
            for (std::int32_t r = 0; r < count; ++r) {
                const std::int32_t i = top - r;
                double* xi = x[i];
                const double* ui = u[i];
                for (std::int32_t j = top; j > i; --j) {
                    if (ui[j] == 0.0) {
                        continue; // x[j] is finite: subtracting x[j] * 0.0 changes nothing
                    }
                    const Extended factor = ui[j];
                    const double* xj = x[j];
                    for (std::int32_t c = begin; c < end; ++c) {
                        xi[c] = static_cast<double>(Extended(xi[c]) - Extended(xj[c]) * factor);
                    }
                }
                const Extended divisor = ui[i];
                for (std::int32_t c = begin; c < end; ++c) {
                    xi[c] = static_cast<double>(Extended(xi[c]) / divisor);
                    finite &= std::isfinite(xi[c]);
                }
            }
        }
    }
    return finite;
}

// Zeros of columns [begin, end) become +0.0; returns whether any entry there is not zero.
bool freshZeros(double** x, std::int32_t n, std::int32_t begin, std::int32_t end)
{
    bool nonZero = false;
    for (std::int32_t i = 0; i < n; ++i) {
        double* row = x[i];
        for (std::int32_t c = begin; c < end; ++c) {
            if (row[c] == 0.0) {
                row[c] = 0.0;
            } else {
                nonZero = true;
            }
        }
    }
    return nonZero;
}

} // namespace

bool backSubstitute(const double* const* u, double** x, std::int32_t n, std::int32_t columns,
                    const ProgressReporter& reporter)
{
    reporter.report(0.0);
    std::vector<const double*> descending(static_cast<std::size_t>(n));
    for (std::int32_t t = 0; t < n; ++t) {
        descending[t] = x[n - 1 - t];
    }
    const double size = n;
    const std::int32_t workers = workersFor(size * size * columns / 2.0);
    // About four blocks per worker, on whole cache lines of the rows (eight doubles), and
    // narrow enough that a block of all rows stays in the core's cache.
    const std::int32_t width = std::clamp<std::int32_t>(columns / (4 * workers) / 8 * 8, 8, 64);
    const std::int32_t chunks = (columns + width - 1) / width;
    ChunkQueue queue(chunks);
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> overflow{false};
    std::atomic<bool> nonZero{false};
    Team team(workers);
    team.run([&](std::int32_t worker) {
        for (std::int32_t chunk = queue.next(); chunk >= 0 && !team.stopRequested();
             chunk = queue.next()) {
            const std::int32_t begin = chunk * width;
            const std::int32_t end = std::min(columns, begin + width);
            if (!solveColumns(u, x, descending.data(), n, begin, end)) {
                overflow.store(true, std::memory_order_relaxed);
            }
            if (freshZeros(x, n, begin, end)) {
                nonZero.store(true, std::memory_order_relaxed);
            }
            const std::int32_t finished = done.fetch_add(1) + 1;
            if (worker == 0) {
                reporter.report(double(finished) / chunks);
            }
        }
    });
    if (overflow.load()) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    return nonZero.load();
}

} // namespace mathmatrix::detail
