#include "mathmatrix/lapack/lu_factors.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/elimination/singularity.h"
#include "mathmatrix/lapack/lanes.h"
#include "mathmatrix/lapack/lapack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>

namespace mathmatrix::lapack {
namespace {

// Columns per panel: narrow enough that the next panel is soon ready while the update of the
// others goes on (the factoring of a panel is the part no worker can share), wide enough that
// the updates run at the kernels' speed.
std::int32_t panelWidth(std::int32_t n)
{
    return n <= 1536 ? 64 : 128;
}

// A worker per so many multiply-add steps: the BLAS kernels take about a tenth of the time per
// step of the extended ones, for which detail::workersFor is made.
std::int32_t workersFor(double steps)
{
    return detail::workersFor(steps / 10.0);
}

// The dependency graph of the blocked factorisation, on factors of doubles or floats. Column
// block c (the columns of panel c) takes the panels 0 .. c-1 in order (Update), then is factored
// (Factor), which makes panel c's factors available to the blocks right of it.
template <class T> class Schedule
{
public:
    Schedule(std::int32_t n, std::int32_t width, BasicDenseRows<T>& f,
             std::vector<std::int32_t>& origin)
        : m_n(n), m_width(width), m_blocks((n + width - 1) / width), m_f(f), m_origin(origin),
          m_applied(static_cast<std::size_t>(m_blocks), 0),
          m_busy(static_cast<std::size_t>(m_blocks), false),
          m_pivots(static_cast<std::size_t>(m_blocks))
    {
        for (std::int32_t c = 0; c < m_blocks; ++c) {
            m_total += work({c, c});
            for (std::int32_t k = 0; k < c; ++k) {
                m_total += work({c, k});
            }
        }
    }

    std::int32_t blocks() const { return m_blocks; }
    std::int32_t begin(std::int32_t c) const { return c * m_width; }
    std::int32_t end(std::int32_t c) const { return std::min(m_n, (c + 1) * m_width); }
    std::int32_t size(std::int32_t c) const { return end(c) - begin(c); }
    const std::vector<std::int32_t>& pivots(std::int32_t c) const
    {
        return m_pivots[static_cast<std::size_t>(c)];
    }

    // Runs pieces until every panel is factored; worker 0 (the calling thread) reports.
    void work(std::int32_t worker, const detail::ProgressReporter& reporter)
    {
        try {
            for (;;) {
                Task task;
                {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock,
                                [&] { return m_stop || m_factored == m_blocks || pick(task); });
                    if (m_stop || task.block < 0) {
                        return;
                    }
                }
                run(task);
                double done = 0.0;
                {
                    const std::lock_guard lock(m_mutex);
                    finish(task);
                    done = m_done / m_total;
                }
                m_wake.notify_all();
                if (worker == 0) {
                    reporter.report(done);
                }
            }
        } catch (...) {
            {
                const std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_wake.notify_all();
            throw;
        }
    }

private:
    struct Task
    {
        std::int32_t block = -1;
        std::int32_t panel = -1; // the panel it takes; == block: factor it
    };

    // The leftmost piece that may run now: the next panel's factoring or update comes first, so
    // that the panels follow each other as fast as they can.
    bool pick(Task& task)
    {
        for (std::int32_t c = m_factored; c < m_blocks; ++c) {
            const auto at = static_cast<std::size_t>(c);
            if (m_busy[at]) {
                continue;
            }
            const std::int32_t next = m_applied[at];
            if (next == c ? c == m_factored : next < m_factored) {
                m_busy[at] = true;
                task = {c, next};
                return true;
            }
        }
        return false;
    }

    // Multiply-add steps of a piece, for the progress reports.
    double work(const Task& task) const
    {
        const double rows = m_n - begin(task.panel);
        return rows * size(task.panel) * size(task.block);
    }

    void finish(const Task& task)
    {
        const auto at = static_cast<std::size_t>(task.block);
        m_busy[at] = false;
        m_done += work(task);
        if (task.panel == task.block) {
            std::vector<std::int32_t>& pivots = m_pivots[at];
            const std::int32_t first = begin(task.block);
            for (std::int32_t i = 0; i < size(task.block); ++i) {
                std::swap(m_origin[static_cast<std::size_t>(first + i)],
                          m_origin[static_cast<std::size_t>(first + pivots[i])]);
            }
            ++m_factored;
        } else {
            m_applied[at] = task.panel + 1;
        }
    }

    void run(const Task& task)
    {
        if (task.panel == task.block) {
            factor(task.block);
        } else {
            update(task.panel, task.block);
        }
    }

    // LAPACK's getrf on a column-major copy of the panel's rows from its diagonal down; the
    // panel's rows come back in their new order, the rest of each row follows later.
    void factor(std::int32_t c)
    {
        const std::int32_t first = begin(c);
        const std::int32_t width = size(c);
        const std::int32_t rows = m_n - first;
        std::vector<T> panel(static_cast<std::size_t>(rows) * width);
        for (std::int32_t i = 0; i < rows; ++i) {
            const T* source = m_f.at(first + i, first);
            for (std::int32_t j = 0; j < width; ++j) {
                panel[static_cast<std::size_t>(j) * rows + i] = source[j];
            }
        }
        std::vector<std::int32_t>& pivots = m_pivots[static_cast<std::size_t>(c)];
        pivots.resize(static_cast<std::size_t>(width));
        factorColumnMajor(rows, width, panel.data(), rows, pivots.data());
        for (std::int32_t i = 0; i < rows; ++i) {
            T* target = m_f.at(first + i, first);
            for (std::int32_t j = 0; j < width; ++j) {
                target[j] = panel[static_cast<std::size_t>(j) * rows + i];
            }
        }
    }

    // Block c takes panel k: its exchanges, the triangular solve of its rows in the panel, the
    // product of the panel's L with them subtracted from its rows below.
    void update(std::int32_t k, std::int32_t c)
    {
        const std::int32_t first = begin(k);
        const std::int32_t width = size(k);
        const std::int32_t left = begin(c);
        const std::int32_t cols = size(c);
        const std::vector<std::int32_t>& pivots = m_pivots[static_cast<std::size_t>(k)];
        for (std::int32_t i = 0; i < width; ++i) {
            if (pivots[i] != i) {
                T* a = m_f.at(first + i, left);
                std::swap_ranges(a, a + cols, m_f.at(first + pivots[i], left));
            }
        }
        const std::int64_t ld = m_f.stride();
        solveUnitLower(width, cols, m_f.at(first, first), ld, m_f.at(first, left), ld);
        const std::int32_t below = first + width;
        multiply(Update::Subtract, m_n - below, cols, width, m_f.at(below, first), ld,
                 m_f.at(first, left), ld, m_f.at(below, left), ld);
    }

    std::int32_t m_n;
    std::int32_t m_width;
    std::int32_t m_blocks;
    BasicDenseRows<T>& m_f;
    std::vector<std::int32_t>& m_origin;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::int32_t> m_applied; // panels taken by block c
    std::vector<bool> m_busy;
    std::vector<std::vector<std::int32_t>> m_pivots; // panel c's exchanges, from its first row
    std::int32_t m_factored = 0;
    bool m_stop = false;
    double m_done = 0.0;
    double m_total = 0.0;
};

// Copies a into f (rounded, for floats) with each row's largest magnitude, factors f in place and
// brings every block of L into the final row order; returns whether the exchanges were odd.
template <class T>
bool factorRows(const Matrix& a, BasicDenseRows<T>& f, std::vector<std::int32_t>& origin,
                std::vector<double>& rowScales, const detail::ProgressReporter& reporter)
{
    const std::int32_t n = a.Rows;
    const double size = n;
    // The panels' factoring is the path no worker can shorten: beyond about a worker per
    // kRowsPerWorker rows the others mostly wait for it (measured at orders 1000 to 5000, where
    // 4, 8, 12 and 15 workers were the fastest).
    constexpr std::int32_t kRowsPerWorker = 250;
    const std::int32_t workers =
        std::min(workersFor(size * size * size / 3.0), std::max(1, n / kRowsPerWorker));
    // The copy and each row's largest magnitude, in chunks of rows.
    constexpr std::int32_t kChunkRows = 64;
    const std::int32_t chunks = (n + kChunkRows - 1) / kChunkRows;
    {
        detail::ChunkQueue queue(chunks);
        detail::Team team(workers);
        team.run([&](std::int32_t) {
            for (std::int32_t chunk = queue.next(); chunk >= 0; chunk = queue.next()) {
                for (std::int32_t i = chunk * kChunkRows; i < std::min(n, (chunk + 1) * kChunkRows);
                     ++i) {
                    const double* source = a.Entries[i];
                    std::copy(source, source + n, f.row(i));
                    rowScales[static_cast<std::size_t>(i)] = largestMagnitude(source, n);
                    origin[static_cast<std::size_t>(i)] = i;
                }
            }
        });
    }
    if (n == 0) {
        return false;
    }
    Schedule<T> schedule(n, panelWidth(n), f, origin);
    {
        detail::Team team(workers);
        team.run([&](std::int32_t worker) { schedule.work(worker, reporter); });
    }
    // Each block's L takes the exchanges of the panels after it, which were left out while
    // updates still read it.
    std::int32_t exchanges = 0;
    for (std::int32_t k = 0; k < schedule.blocks(); ++k) {
        for (std::int32_t i = 0; i < schedule.size(k); ++i) {
            exchanges += schedule.pivots(k)[static_cast<std::size_t>(i)] != i ? 1 : 0;
        }
    }
    {
        detail::ChunkQueue queue(schedule.blocks());
        detail::Team team(workers);
        team.run([&](std::int32_t) {
            for (std::int32_t c = queue.next(); c >= 0; c = queue.next()) {
                const std::int32_t left = schedule.begin(c);
                const std::int32_t cols = schedule.size(c);
                for (std::int32_t k = c + 1; k < schedule.blocks(); ++k) {
                    const std::int32_t first = schedule.begin(k);
                    const std::vector<std::int32_t>& pivots = schedule.pivots(k);
                    for (std::int32_t i = 0; i < schedule.size(k); ++i) {
                        if (pivots[i] != i) {
                            T* row = f.at(first + i, left);
                            std::swap_ranges(row, row + cols, f.at(first + pivots[i], left));
                        }
                    }
                }
            }
        });
    }
    return exchanges % 2 != 0;
}

// Blocks of columns of a solve, of a width fixed by the column count alone.
constexpr std::int32_t kBlockColumns = 64;

// Solves with float factors: each column of the block is scaled by a power of two that brings
// its largest entry near 1 (the float range is narrow; the scaling is exact), rounded to floats,
// solved, and scaled back.
void solveSingle(const SingleDenseRows& f, double* x, std::int64_t ldx, std::int32_t width,
                 std::vector<float>& scratch)
{
    const std::int32_t n = f.rows();
    scratch.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(width));
    std::vector<int> exponents(static_cast<std::size_t>(width));
    for (std::int32_t t = 0; t < width; ++t) {
        double largest = 0.0;
        for (std::int32_t k = 0; k < n; ++k) {
            largest = std::max(largest, std::fabs(x[k * ldx + t]));
        }
        int exponent = 0;
        if (largest > 0.0 && std::isfinite(largest)) {
            std::frexp(largest, &exponent);
        }
        exponents[static_cast<std::size_t>(t)] = exponent;
        for (std::int32_t k = 0; k < n; ++k) {
            scratch[static_cast<std::size_t>(k) * width + t] =
                static_cast<float>(std::ldexp(x[k * ldx + t], -exponent));
        }
    }
    solveUnitLower(n, width, f.row(0), f.stride(), scratch.data(), width);
    solveUpper(n, width, f.row(0), f.stride(), scratch.data(), width);
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t t = 0; t < width; ++t) {
            x[k * ldx + t] = std::ldexp(double(scratch[static_cast<std::size_t>(k) * width + t]),
                                        exponents[static_cast<std::size_t>(t)]);
        }
    }
}

} // namespace

LuFactors::LuFactors(const Matrix& a, const detail::ProgressReporter& reporter, Precision precision)
    : m_n(a.Rows), m_precision(precision), m_factors(precision == Precision::Double ? a.Rows : 0,
                                                     precision == Precision::Double ? a.Rows : 0),
      m_single(precision == Precision::Single ? a.Rows : 0,
               precision == Precision::Single ? a.Rows : 0),
      m_origin(static_cast<std::size_t>(a.Rows)), m_rowScales(static_cast<std::size_t>(a.Rows))
{
    m_oddExchanges = precision == Precision::Double
                         ? factorRows(a, m_factors, m_origin, m_rowScales, reporter)
                         : factorRows(a, m_single, m_origin, m_rowScales, reporter);
    if (precision == Precision::Single) {
        return; // float factors only propose corrections; their range is checked by the solves
    }
    // Entries beyond the double range spread into every result that uses them, which the
    // callers test, except through an infinite pivot, which turns what it divides into zeros.
    for (std::int32_t k = 0; k < m_n; ++k) {
        detail::requireFinite(pivot(k));
    }
}

double LuFactors::pivot(std::int32_t k) const
{
    return m_precision == Precision::Double ? *m_factors.at(k, k) : double(*m_single.at(k, k));
}

bool LuFactors::singular() const
{
    if (m_precision != Precision::Double) {
        throw std::logic_error("The singularity rule takes double-precision factors.");
    }
    const std::int32_t n = m_n;
    std::vector<const double*> rows(static_cast<std::size_t>(n));
    std::vector<double> pivots(static_cast<std::size_t>(n));
    std::vector<double> scales(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n; ++k) {
        const auto at = static_cast<std::size_t>(k);
        rows[at] = m_factors.row(k);
        pivots[at] = pivot(k);
        scales[at] = m_rowScales[static_cast<std::size_t>(origin(k))];
    }
    detail::rowErrorScales(rows.data(), rows.data(), n, scales.data());
    return detail::singularToWorkingPrecision(pivots.data(), scales.data(), n);
}

bool LuFactors::hasEmptyPivotRow() const
{
    for (std::int32_t k = 0; k < m_n; ++k) {
        if (pivot(k) == 0.0 && m_rowScales[static_cast<std::size_t>(origin(k))] == 0.0) {
            return true;
        }
    }
    return false;
}

void LuFactors::solve(double* x, std::int64_t ldx, std::int32_t cols,
                      const detail::ProgressReporter& reporter) const
{
    const std::int32_t n = m_n;
    const std::int64_t ld = m_factors.stride();
    const std::int32_t blocks = (cols + kBlockColumns - 1) / kBlockColumns;
    const double size = n;
    const std::int32_t workers = std::min(blocks, workersFor(size * size * cols));
    detail::ChunkQueue queue(blocks);
    std::atomic<std::int32_t> done{0};
    detail::Team team(workers);
    team.run([&](std::int32_t worker) {
        std::vector<float> scratch;
        for (std::int32_t block = queue.next(); block >= 0 && !team.stopRequested();
             block = queue.next()) {
            const std::int32_t first = block * kBlockColumns;
            const std::int32_t width = std::min(cols - first, kBlockColumns);
            if (m_precision == Precision::Single) {
                solveSingle(m_single, x + first, ldx, width, scratch);
            } else {
                solveUnitLower(n, width, m_factors.row(0), ld, x + first, ldx);
                solveUpper(n, width, m_factors.row(0), ld, x + first, ldx);
            }
            const std::int32_t finished = done.fetch_add(1) + 1;
            if (worker == 0) {
                reporter.report(double(finished) / blocks);
            }
        }
    });
}

} // namespace mathmatrix::lapack
