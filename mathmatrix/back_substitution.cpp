#include "mathmatrix/detail/back_substitution.h"

#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/parallel.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace mathmatrix::detail {
namespace {

// Columns [begin, end) of every row, four rows at a time: the rows i-3 .. i share the terms
// j = n-1 .. i+1, which all of them take in that order; then, inside the group, each row takes
// the terms of the rows just solved above it and is divided.
bool solveColumns(const double* const* u, double** x, const double* const* descending,
                  std::int32_t n, std::int32_t begin, std::int32_t end)
{
    bool finite = true;
    const double* factors[kAccumulateRows];
    double* targets[kAccumulateRows];
    for (std::int32_t top = n - 1; top >= 0; top -= kAccumulateRows) {
        const std::int32_t count = std::min(kAccumulateRows, top + 1);
        for (std::int32_t r = 0; r < count; ++r) {
            targets[r] = x[top - r];
            factors[r] = u[top - r] + (n - 1); // u[i][j] for j = n-1, n-2, ...
        }
        accumulateTerms(Term::Subtract, targets, count, descending, {factors, -1}, n - 1 - top,
                        begin, end);
        for (std::int32_t r = 0; r < count; ++r) {
            const std::int32_t i = top - r;
            double* xi = x[i];
            const double* ui = u[i];
            for (std::int32_t j = top; j > i; --j) {
                const Extended factor = ui[j];
                if (ui[j] == 0.0) {
                    continue;
                }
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
    return finite;
}

} // namespace

void backSubstitute(const double* const* u, double** x, std::int32_t n,
                    const ProgressReporter& reporter)
{
    reporter.report(0.0);
    std::vector<const double*> descending(static_cast<std::size_t>(n));
    for (std::int32_t t = 0; t < n; ++t) {
        descending[t] = x[n - 1 - t];
    }
    const double size = n;
    const std::int32_t workers = workersFor(size * size * size / 2.0);
    // About four blocks per worker, on whole cache lines of the rows (eight doubles), and
    // narrow enough that a block of all rows stays in the core's cache.
    const std::int32_t width = std::clamp<std::int32_t>(n / (4 * workers) / 8 * 8, 8, 64);
    const std::int32_t chunks = (n + width - 1) / width;
    ChunkQueue queue(chunks);
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> overflow{false};
    Team team(workers);
    team.run([&](std::int32_t worker) {
        for (std::int32_t chunk = queue.next(); chunk >= 0 && !team.stopRequested();
             chunk = queue.next()) {
            const std::int32_t begin = chunk * width;
            if (!solveColumns(u, x, descending.data(), n, begin, std::min(n, begin + width))) {
                overflow.store(true, std::memory_order_relaxed);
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
}

} // namespace mathmatrix::detail
