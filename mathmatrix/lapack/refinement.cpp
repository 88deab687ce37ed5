#include "mathmatrix/lapack/refinement.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/lapack/residual_dot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace mathmatrix::lapack {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Right-hand sides: b's entries, or the identity's.
double rightSide(const Matrix* b, std::int32_t i, std::int32_t c)
{
    if (b != nullptr) {
        return b->Entries[i][c];
    }
    return i == c ? 1.0 : 0.0;
}

// The columns still refined, gathered side by side in the n x count array w (row stride ld,
// 1 for a single column), in the factors' row order, as LuFactors::solve takes them.
struct Work
{
    Work(std::int32_t n, std::int32_t count) : ld(count == 1 ? 1 : DenseRows(1, count).stride())
    {
        values.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(ld));
    }
    double& at(std::int32_t k, std::int32_t t) { return values[std::size_t(k) * ld + t]; }

    std::int64_t ld;
    std::vector<double> values;
};

// Per column of X: how its refinement goes.
struct ColumnState
{
    bool active = true;
    bool settled = false;
    std::int32_t corrections = 0;
    std::int32_t withoutGain = 0;
    double smallest = kInfinity; // the smallest correction so far, relative to its x
    double error = 0.0;
};

// The residuals of the active columns, b - A x in the factors' row order, in chunks of rows
// shared out among the workers; each entry is computed on its own, so who computes it does not
// matter.
void residuals(const Matrix& a, const LuFactors& lu, const Matrix* b, const DenseRows& xt,
               const std::vector<std::int32_t>& active, Work& w,
               const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    const auto count = static_cast<std::int32_t>(active.size());
    constexpr std::int32_t kChunkRows = 16;
    const std::int32_t chunks = (n + kChunkRows - 1) / kChunkRows;
    const double size = n;
    detail::ChunkQueue queue(chunks);
    std::atomic<std::int32_t> done{0};
    detail::Team team(detail::workersFor(size * size * count));
    team.run([&](std::int32_t worker) {
        for (std::int32_t chunk = queue.next(); chunk >= 0 && !team.stopRequested();
             chunk = queue.next()) {
            for (std::int32_t k = chunk * kChunkRows; k < std::min(n, (chunk + 1) * kChunkRows);
                 ++k) {
                const std::int32_t i = lu.origin(k);
                for (std::int32_t t = 0; t < count; ++t) {
                    const std::int32_t c = active[static_cast<std::size_t>(t)];
                    w.at(k, t) = residualEntry(a.Entries[i], xt.row(c), n, rightSide(b, i, c));
                }
            }
            const std::int32_t finished = done.fetch_add(1) + 1;
            if (worker == 0) {
                reporter.report(double(finished) / chunks);
            }
        }
    });
}

double largestMagnitude(const double* values, std::int32_t count, std::int64_t stride)
{
    double largest = 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
        largest = std::max(largest, std::fabs(values[i * stride]));
    }
    return largest;
}

// Takes correction t of w into column c of X, or ends the column's refinement.
void correct(std::int32_t c, std::int32_t t, Work& w, DenseRows& xt, DenseRows& best,
             ColumnState& state)
{
    const std::int32_t n = xt.cols();
    double* x = xt.row(c);
    const double* d = w.values.data() + t;
    ++state.corrections;
    const double size = largestMagnitude(d, n, w.ld);
    const double scale = largestMagnitude(x, n, 1);
    const double relative = scale > 0.0 ? size / scale : (size > 0.0 ? kInfinity : 0.0);
    bool changes = false;
    for (std::int32_t i = 0; i < n && !changes; ++i) {
        changes = x[i] + d[i * w.ld] != x[i];
    }
    if (!changes) {
        state.active = false;
        state.settled = true;
        state.error = relative;
        return;
    }
    if (relative < state.smallest && std::isfinite(size)) {
        state.withoutGain = relative <= 0.5 * state.smallest ? 0 : state.withoutGain + 1;
        state.smallest = relative;
        std::copy(x, x + n, best.row(c));
    } else {
        ++state.withoutGain;
    }
    if (state.withoutGain >= kCorrectionsWithoutGain || !std::isfinite(size)) {
        state.active = false;
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        x[i] += d[i * w.ld];
    }
}

} // namespace

std::unique_ptr<Matrix> refinedSolution(const Matrix& a, const LuFactors& lu, const Matrix* b,
                                        Refinement* report,
                                        const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    const std::int32_t m = b != nullptr ? b->Cols : n;
    DenseRows xt(m, n); // column c of X in row c
    DenseRows best(m, n);
    std::vector<ColumnState> states(static_cast<std::size_t>(m));
    std::vector<std::int32_t> active(static_cast<std::size_t>(m));
    for (std::int32_t c = 0; c < m; ++c) {
        active[static_cast<std::size_t>(c)] = c;
    }
    {
        Work w(n, m);
        for (std::int32_t k = 0; k < n; ++k) {
            for (std::int32_t c = 0; c < m; ++c) {
                w.at(k, c) = rightSide(b, lu.origin(k), c);
            }
        }
        lu.solve(w.values.data(), w.ld, m, detail::ProgressReporter(reporter.part(0.0, 0.2)));
        for (std::int32_t k = 0; k < n; ++k) {
            for (std::int32_t c = 0; c < m; ++c) {
                const double value = w.at(k, c);
                detail::requireFinite(value);
                *xt.at(c, k) = value;
                *best.at(c, k) = value;
            }
        }
    }
    double from = 0.2;
    for (std::int32_t step = 0; step < kMostCorrections && !active.empty(); ++step) {
        const double to = from + (1.0 - from) / 2.0;
        const auto count = static_cast<std::int32_t>(active.size());
        Work w(n, count);
        residuals(a, lu, b, xt, active, w,
                  detail::ProgressReporter(reporter.part(from, (from + to) / 2.0)));
        lu.solve(w.values.data(), w.ld, count,
                 detail::ProgressReporter(reporter.part((from + to) / 2.0, to)));
        std::vector<std::int32_t> still;
        for (std::int32_t t = 0; t < count; ++t) {
            const std::int32_t c = active[static_cast<std::size_t>(t)];
            ColumnState& state = states[static_cast<std::size_t>(c)];
            correct(c, t, w, xt, best, state);
            if (state.active) {
                still.push_back(c);
            }
        }
        active.swap(still);
        from = to;
    }
    Refinement summary;
    for (std::int32_t c = 0; c < m; ++c) {
        ColumnState& state = states[static_cast<std::size_t>(c)];
        if (!state.settled) {
            // Unsettled: the x whose correction was the smallest stays, with that as its error.
            std::copy(best.row(c), best.row(c) + n, xt.row(c));
            state.error = state.smallest;
        }
        summary.corrections = std::max(summary.corrections, state.corrections);
        summary.settled = summary.settled && state.settled;
        summary.forwardError = std::max(summary.forwardError, state.error);
    }
    if (report != nullptr) {
        *report = summary;
    }
    reporter.report(1.0);
    auto result = std::make_unique<Matrix>(n, m, Matrix::Unfilled{});
    bool nonZero = false;
    for (std::int32_t i = 0; i < n; ++i) {
        double* row = result->Entries[i];
        for (std::int32_t c = 0; c < m; ++c) {
            const double value = *xt.at(c, i);
            detail::requireFinite(value);
            row[c] = detail::freshStore(value);
            nonZero |= value != 0.0;
        }
    }
    result->DeterminantStale = nonZero ? 1 : 0;
    return result;
}

} // namespace mathmatrix::lapack
