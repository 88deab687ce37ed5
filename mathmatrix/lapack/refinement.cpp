#include "mathmatrix/lapack/refinement.h"

#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/lapack/lanes.h"
#include "mathmatrix/lapack/residual_dot.h"
#include "mathmatrix/lapack/sliced_residual.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace mathmatrix::lapack {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// From this many columns on, a batch's residuals come from the sliced products of dgemm
// (sliced_residual.h), in pieces of kPanelColumns columns and kPanelRows rows, sizes fixed by
// nothing else; but only where the batch is at least half as wide as A, so that the slices of
// A (three copies) cost no more memory than the refinement's own arrays of the columns. For
// fewer columns the per-entry residuals are about as fast.
constexpr std::int32_t kSlicedBatch = 16;
constexpr std::int32_t kPanelColumns = 64;
constexpr std::int32_t kPanelRows = 256;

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
    // Unfilled: every entry is written before it is read.
    Work(std::int32_t n, std::int32_t count)
        : ld(count == 1 ? 1 : DenseRows(1, count).stride()),
          values(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n) *
                                                          static_cast<std::size_t>(ld)))
    {
    }
    double& at(std::int32_t k, std::int32_t t) { return values[std::size_t(k) * ld + t]; }
    double* data() { return values.get(); }
    const double* data() const { return values.get(); }

    std::int64_t ld;
    std::unique_ptr<double[]> values;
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
// (per entry, residual_dot.h) or panels of columns (sliced, for a large batch) shared out among
// the workers; each entry is computed on its own, so who computes it does not matter.
void residuals(const Matrix& a, const LuFactors& lu, const Matrix* b, const DenseRows& xt,
               const std::vector<std::int32_t>& active, Work& w, const SlicedResidual* sliced,
               const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    const auto count = static_cast<std::int32_t>(active.size());
    const double size = n;
    if (sliced != nullptr && count >= kSlicedBatch) {
        // Pieces of a panel of columns and a block of rows, many more than workers, so that
        // they share the work out evenly.
        const std::int32_t panels = (count + kPanelColumns - 1) / kPanelColumns;
        const std::int32_t blocks = (n + kPanelRows - 1) / kPanelRows;
        std::vector<std::int32_t> position(static_cast<std::size_t>(n));
        for (std::int32_t k = 0; k < n; ++k) {
            position[static_cast<std::size_t>(lu.origin(k))] = k;
        }
        detail::ChunkQueue queue(panels * blocks);
        std::atomic<std::int32_t> done{0};
        // Six products of dgemm a column, at about a tenth of the extended kernels' time a step.
        detail::Team team(std::min(panels * blocks, detail::workersFor(size * size * count * 0.6)));
        team.run([&](std::int32_t worker) {
            SlicedResidual::Scratch scratch;
            DenseRows gathered(std::min(count, kPanelColumns), n);
            DenseRows r(std::min(count, kPanelColumns), n);
            for (std::int32_t piece = queue.next(); piece >= 0 && !team.stopRequested();
                 piece = queue.next()) {
                const std::int32_t first = piece / blocks * kPanelColumns;
                const std::int32_t cols = std::min(count - first, kPanelColumns);
                const std::int32_t rowBegin = piece % blocks * kPanelRows;
                const std::int32_t rowEnd = std::min(n, rowBegin + kPanelRows);
                const std::int32_t* columns = active.data() + first;
                for (std::int32_t t = 0; t < cols; ++t) {
                    const double* x = xt.row(columns[t]);
                    std::copy(x, x + n, gathered.row(t));
                }
                if (!sliced->residuals(gathered.row(0), gathered.stride(), cols, b, columns,
                                       rowBegin, rowEnd, r.row(0), r.stride(), scratch)) {
                    for (std::int32_t t = 0; t < cols; ++t) {
                        for (std::int32_t i = rowBegin; i < rowEnd; ++i) {
                            *r.at(t, i) = residualEntry(a.Entries[i], gathered.row(t), n,
                                                        rightSide(b, i, columns[t]));
                        }
                    }
                }
                for (std::int32_t i = rowBegin; i < rowEnd; ++i) {
                    const std::int32_t k = position[static_cast<std::size_t>(i)];
                    for (std::int32_t t = 0; t < cols; ++t) {
                        w.at(k, first + t) = *r.at(t, i);
                    }
                }
                const std::int32_t finished = done.fetch_add(1) + 1;
                if (worker == 0) {
                    reporter.report(double(finished) / (panels * blocks));
                }
            }
        });
        return;
    }
    constexpr std::int32_t kChunkRows = 16;
    const std::int32_t chunks = (n + kChunkRows - 1) / kChunkRows;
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

// The parts too short to report on their own report through this (the reporter keeps a
// reference to its callback, so the empty one lives as long as the work).
struct Silent
{
    const Progress none;
    const detail::ProgressReporter reporter{none};
};

// An entry copied, compared or summed in passing takes about as long as eight of the extended
// multiply-adds that detail::workersFor counts.
constexpr double kCopySteps = 8.0;

// Rows of a transposed copy go by blocks of this many, so that the rows written at once stay
// in the first-level cache.
constexpr std::int32_t kTransposeBlock = 32;

// put(c, k, w(k, c)) for every k < n and c < m, by blocks of columns c shared out among the
// workers, each block's columns written row k by row k.
template <class Put> void transposeInto(const Work& w, std::int32_t n, std::int32_t m, Put put)
{
    detail::runBands(m, kCopySteps * n, Silent().reporter,
                     [&](std::int32_t begin, std::int32_t end) {
                         for (std::int32_t first = begin; first < end; first += kTransposeBlock) {
                             const std::int32_t last = std::min(end, first + kTransposeBlock);
                             for (std::int32_t k = 0; k < n; ++k) {
                                 const double* row = w.data() + std::size_t(k) * w.ld;
                                 for (std::int32_t c = first; c < last; ++c) {
                                     put(c, k, row[c]);
                                 }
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

// What the first correction of every column of the inverse tells of the next one: with rho,
// the refinement's contraction, the next correction of column c is about rho ||d_c|| (kSafety
// times over), plus what the first residual's own rounding moves entry i, at most
// rowShare[i] ||x_c|| (see inverseForecast).
struct Forecast
{
    double rho = 0.0;
    std::vector<double> rowShare;
};
constexpr double kSafety = 32.0;

// s + e = a + b exactly.
void twoSum(double a, double b, double& s, double& e)
{
    s = a + b;
    const double z = s - a;
    e = (a - (s - z)) + (b - z);
}

// Half the gap between |s| and the next double towards zero, the smaller of its two gaps: any
// value closer than that to s rounds to s. Zero for s = 0, where no neighbour is that close.
double halfGap(double s)
{
    const double magnitude = std::fabs(s);
    return magnitude == 0.0 ? 0.0 : 0.5 * (magnitude - std::nextafter(magnitude, 0.0));
}

// Takes correction t of w into column c of X, or ends the column's refinement. With a
// forecast, a column whose every entry of x + d lies further from a rounding boundary than the
// next correction can move it is settled at once: that correction cannot change the rounded x.
void correct(std::int32_t c, std::int32_t t, Work& w, DenseRows& xt, DenseRows& best,
             ColumnState& state, const Forecast* forecast)
{
    const std::int32_t n = xt.cols();
    double* x = xt.row(c);
    const double* d = w.data() + t;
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
    const double contracted = forecast != nullptr ? kSafety * forecast->rho * size : kInfinity;
    bool decided = std::isfinite(contracted);
    double largestReach = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        double sum;
        double error;
        twoSum(x[i], d[i * w.ld], sum, error);
        if (decided) {
            const double reach =
                contracted + forecast->rowShare[static_cast<std::size_t>(i)] * scale;
            decided = std::fabs(error) + reach < halfGap(sum);
            largestReach = std::max(largestReach, reach);
        }
        x[i] = sum;
    }
    if (decided) {
        state.active = false;
        state.settled = true;
        state.error = scale > 0.0 ? largestReach / scale : 0.0;
    }
}

// The forecast from the first corrections w of every column of the inverse X (held by columns
// in xt, not yet corrected).
//
// rho: the largest correction relative to its column. The columns of the inverse probe the
// contraction in every direction, so their largest is a fair estimate of it (and, plus eps,
// covers the rounding of the correction's own solve, of the same order).
//
// The residual's rounding: the sliced residual of column c rounds three plain products below
// 2^-2bits of the whole, each entry k a sum of n roundings of random sign, so its error is
// about 2^(-2bits-53) ||a_k||_2 ||x_c||_inf; through X that moves entry i by at most
// ||row i of X||_2 ||error||_2, sqrt(n) times the largest entry error. Measured on random,
// integer and widely scaled matrices of orders 100 to 2000, the moves stay below 0.9 times
// that estimate; kResidualMargin keeps it 256 times over.
Forecast inverseForecast(const Matrix& a, const DenseRows& xt, const Work& w)
{
    constexpr double kResidualMargin = 32.0;
    const std::int32_t n = a.Rows;
    const std::int32_t m = xt.rows();
    Forecast forecast;
    std::vector<double> relative(static_cast<std::size_t>(m));
    std::vector<double> rowNorms(static_cast<std::size_t>(n));
    forecast.rowShare.assign(static_cast<std::size_t>(n), 0.0);
    detail::runBands(m, kCopySteps * n, Silent().reporter,
                     [&](std::int32_t begin, std::int32_t end) {
                         for (std::int32_t c = begin; c < end; ++c) {
                             const double size = largestMagnitude(w.data() + c, n, w.ld);
                             const double scale = largestMagnitude(xt.row(c), n, 1);
                             relative[static_cast<std::size_t>(c)] =
                                 scale > 0.0 ? size / scale : (size > 0.0 ? kInfinity : 0.0);
                         }
                     });
    detail::runBands(n, kCopySteps * m, Silent().reporter,
                     [&](std::int32_t begin, std::int32_t end) {
                         for (std::int32_t k = begin; k < end; ++k) {
                             double sum = 0.0;
                             for (std::int32_t j = 0; j < n; ++j) {
                                 sum += a.Entries[k][j] * a.Entries[k][j];
                             }
                             rowNorms[static_cast<std::size_t>(k)] = std::sqrt(sum);
                         }
                         // ||row i of X||_2^2, each summed over the columns in their order.
                         for (std::int32_t first = begin; first < end; first += kTransposeBlock) {
                             const std::int32_t last = std::min(end, first + kTransposeBlock);
                             for (std::int32_t c = 0; c < m; ++c) {
                                 const double* x = xt.row(c);
                                 for (std::int32_t i = first; i < last; ++i) {
                                     forecast.rowShare[static_cast<std::size_t>(i)] += x[i] * x[i];
                                 }
                             }
                         }
                     });
    forecast.rho = *std::max_element(relative.begin(), relative.end()) +
                   std::numeric_limits<double>::epsilon();
    const double rowNorm = *std::max_element(rowNorms.begin(), rowNorms.end()); // largest ||a_k||
    const double factor = kResidualMargin * 3.0 *
                          std::ldexp(1.0, -2 * SlicedResidual::sliceBits(n) - 53) * rowNorm *
                          std::sqrt(double(n));
    for (double& share : forecast.rowShare) {
        share = factor * std::sqrt(share);
    }
    return forecast;
}

// Corrections from single-precision factors are only about rho (their contraction, 1e-4 at
// order 2000) accurate: near the end, where a correction is a unit in the last place, that
// would round some entries back and forth without end. From a correction this small on, each
// one is itself refined kInnerSteps times (d += LU \ (r - A d), the product in double, which is
// accurate enough for a term this small) to about rho^3, as good as double factors give.
constexpr double kInnerFrom = 0x1p-20;
constexpr std::int32_t kInnerSteps = 2;

// w := LU \ w for the residuals w of the active columns, refined as above.
void innerRefinedSolve(const Matrix& a, const LuFactors& lu, Work& w, std::int32_t count,
                       const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    Work r(n, count);
    std::copy(w.data(), w.data() + std::size_t(n) * w.ld, r.data());
    lu.solve(w.data(), w.ld, count, Silent().reporter);
    std::vector<double> column(static_cast<std::size_t>(n));
    for (std::int32_t step = 0; step < kInnerSteps; ++step) {
        Work e(n, count);
        for (std::int32_t t = 0; t < count; ++t) {
            for (std::int32_t j = 0; j < n; ++j) {
                column[static_cast<std::size_t>(j)] = w.at(j, t);
            }
            detail::runBands(n, n, Silent().reporter, [&](std::int32_t begin, std::int32_t end) {
                for (std::int32_t k = begin; k < end; ++k) {
                    e.at(k, t) = r.at(k, t) - laneDot(a.Entries[lu.origin(k)], column.data(), n);
                }
            });
        }
        lu.solve(e.data(), e.ld, count, Silent().reporter);
        for (std::int32_t k = 0; k < n; ++k) {
            for (std::int32_t t = 0; t < count; ++t) {
                w.at(k, t) += e.at(k, t);
            }
        }
        reporter.report(double(step + 1) / kInnerSteps);
    }
}

// Whether every nonzero entry of x (n entries) lies within kSettledRange of the largest.
bool withinSettledRange(const double* x, std::int32_t n)
{
    const double largest = largestMagnitude(x, n, 1);
    for (std::int32_t i = 0; i < n; ++i) {
        if (x[i] != 0.0 && std::fabs(x[i]) < kSettledRange * largest) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<Matrix> refine(const Matrix& a, const LuFactors& lu, const Matrix* b,
                               Refinement* report, const detail::ProgressReporter& reporter,
                               bool settledOnly)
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
        detail::runBands(n, kCopySteps * m, Silent().reporter,
                         [&](std::int32_t begin, std::int32_t end) {
                             for (std::int32_t k = begin; k < end; ++k) {
                                 for (std::int32_t c = 0; c < m; ++c) {
                                     w.at(k, c) = rightSide(b, lu.origin(k), c);
                                 }
                             }
                         });
        lu.solve(w.data(), w.ld, m, detail::ProgressReporter(reporter.part(0.0, 0.2)));
        std::atomic<bool> finite{true};
        transposeInto(w, n, m, [&](std::int32_t c, std::int32_t k, double value) {
            if (settledOnly) {
                if (!std::isfinite(value)) {
                    finite.store(false, std::memory_order_relaxed);
                }
            } else {
                detail::requireFinite(value);
            }
            *xt.at(c, k) = value;
            *best.at(c, k) = value;
        });
        if (!finite.load()) {
            return nullptr;
        }
    }
    std::unique_ptr<SlicedResidual> sliced;
    if (m >= kSlicedBatch && 2 * std::int64_t(m) >= n) {
        sliced = std::make_unique<SlicedResidual>(a);
    }
    double from = 0.2;
    for (std::int32_t step = 0; step < kMostCorrections && !active.empty(); ++step) {
        const double to = from + (1.0 - from) / 2.0;
        const auto count = static_cast<std::int32_t>(active.size());
        Work w(n, count);
        residuals(a, lu, b, xt, active, w, sliced.get(),
                  detail::ProgressReporter(reporter.part(from, (from + to) / 2.0)));
        const Progress solvingPart = reporter.part((from + to) / 2.0, to);
        const detail::ProgressReporter solving(solvingPart);
        bool inner = false;
        if (lu.precision() == Precision::Single) {
            for (const std::int32_t c : active) {
                inner = inner || states[static_cast<std::size_t>(c)].smallest <= kInnerFrom;
            }
        }
        if (inner) {
            innerRefinedSolve(a, lu, w, count, solving);
        } else {
            lu.solve(w.data(), w.ld, count, solving);
        }
        // The inverse's first correction of all columns forecasts the next one, which a column
        // would otherwise take only to find that it changes nothing.
        std::optional<Forecast> forecast;
        if (b == nullptr && step == 0 && count >= kSlicedBatch) {
            forecast = inverseForecast(a, xt, w);
        }
        // Each column on its own, so who corrects which does not matter.
        detail::runBands(count, kCopySteps * n, Silent().reporter,
                         [&](std::int32_t begin, std::int32_t end) {
                             for (std::int32_t t = begin; t < end; ++t) {
                                 const std::int32_t c = active[static_cast<std::size_t>(t)];
                                 correct(c, t, w, xt, best, states[static_cast<std::size_t>(c)],
                                         forecast ? &*forecast : nullptr);
                             }
                         });
        std::vector<std::int32_t> still;
        for (const std::int32_t c : active) {
            const ColumnState& state = states[static_cast<std::size_t>(c)];
            if (state.active) {
                still.push_back(c);
            } else if (settledOnly && !state.settled) {
                return nullptr;
            }
        }
        active.swap(still);
        from = to;
    }
    Refinement summary;
    for (std::int32_t c = 0; c < m; ++c) {
        ColumnState& state = states[static_cast<std::size_t>(c)];
        if (settledOnly && (!state.settled || !withinSettledRange(xt.row(c), n))) {
            return nullptr;
        }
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
    std::atomic<bool> nonZero{false};
    // By blocks of rows, each block's rows written column by column: xt holds the columns.
    detail::runBands(n, kCopySteps * m, Silent().reporter,
                     [&](std::int32_t begin, std::int32_t end) {
                         bool blockNonZero = false;
                         for (std::int32_t first = begin; first < end; first += kTransposeBlock) {
                             const std::int32_t last = std::min(end, first + kTransposeBlock);
                             for (std::int32_t c = 0; c < m; ++c) {
                                 const double* x = xt.row(c);
                                 for (std::int32_t i = first; i < last; ++i) {
                                     const double value = x[i];
                                     detail::requireFinite(value);
                                     result->Entries[i][c] = detail::freshStore(value);
                                     blockNonZero |= value != 0.0;
                                 }
                             }
                         }
                         if (blockNonZero) {
                             nonZero.store(true, std::memory_order_relaxed);
                         }
                     });
    result->DeterminantStale = nonZero.load() ? 1 : 0;
    return result;
}

} // namespace

std::unique_ptr<Matrix> refinedSolution(const Matrix& a, const LuFactors& lu, const Matrix* b,
                                        Refinement* report,
                                        const detail::ProgressReporter& reporter)
{
    return refine(a, lu, b, report, reporter, false);
}

std::unique_ptr<Matrix> settledSolution(const Matrix& a, const LuFactors& lu, const Matrix* b,
                                        Refinement* report,
                                        const detail::ProgressReporter& reporter)
{
    return refine(a, lu, b, report, reporter, true);
}

} // namespace mathmatrix::lapack
