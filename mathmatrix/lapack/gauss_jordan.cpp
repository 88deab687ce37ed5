#include "mathmatrix/lapack/gauss_jordan.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/lapack/dense_rows.h"
#include "mathmatrix/lapack/lapack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>

namespace mathmatrix::lapack {
namespace {

constexpr double kUnitRoundoff = 0x1p-53;

// Rows per chunk of a copy and of a panel's elimination, columns per block of a pivot row, and
// the tiles of an update: fixed, so that no piece depends on the number of workers.
constexpr std::int32_t kChunkRows = 128;
constexpr std::int32_t kBlockColumns = 256;
constexpr std::int32_t kTileRows = 128;
constexpr std::int32_t kTileColumns = 128;
constexpr double kTilesPerWorker = 8.0;

// Columns per panel: the products' inner size, and the work that cannot be shared as well (the
// panel's own elimination and its pivot rows), grow with it.
std::int32_t panelWidth(std::int32_t rows, std::int32_t cols)
{
    return std::max(rows, cols) <= 640 ? 32 : 64;
}

std::int32_t piecesOf(std::int32_t count, std::int32_t size)
{
    return (count + size - 1) / size;
}

bool allFinite(const double* values, std::int32_t count)
{
    bool finite = true;
    for (std::int32_t j = 0; j < count; ++j) {
        finite &= std::isfinite(values[j]);
    }
    return finite;
}

class GaussJordan
{
public:
    explicit GaussJordan(const Matrix& a)
        : m_a(a), m_rows(a.Rows), m_cols(a.Cols), m_width(panelWidth(a.Rows, a.Cols)),
          m_panels(piecesOf(a.Cols, m_width)), m_work(a.Rows, a.Cols),
          m_panelColumns(m_width, a.Rows), m_factors(m_width, a.Rows), m_pivotRows(m_width, a.Cols),
          m_scales(static_cast<std::size_t>(a.Rows)),
          m_taken(static_cast<std::size_t>(a.Rows), 0.0L),
          m_order(static_cast<std::size_t>(a.Rows)),
          m_panelPivots(static_cast<std::size_t>(m_width)),
          m_blockLargest(static_cast<std::size_t>(piecesOf(a.Cols, kBlockColumns))),
          m_position(static_cast<std::size_t>(a.Rows)),
          m_pivotPanelRow(static_cast<std::size_t>(m_width)),
          m_chunkBest(static_cast<std::size_t>(piecesOf(a.Rows, kChunkRows))),
          m_relative(kSingularPivotFactor * double(std::max(a.Rows, a.Cols)) * kUnitRoundoff)
    {
        // The work of each panel, as if every column took a pivot, for the progress reports: its
        // elimination and the update right of it, rows x width x (columns from its first on).
        double total = 0.0;
        for (std::int32_t c = 0; c < m_panels; ++c) {
            m_panelStart.push_back(total);
            total += double(m_rows) * (panelEnd(c) - panelBegin(c)) * (m_cols - panelBegin(c));
        }
        m_panelStart.push_back(total);
        // The serial steps between the meetings must not throw.
        m_pivotColumns.reserve(static_cast<std::size_t>(std::min(m_rows, m_cols)));
    }

    RowEchelon run(const detail::ProgressReporter& reporter, EchelonResult wanted)
    {
        const double steps = double(m_rows) * m_cols * std::min(m_rows, m_cols);
        // The BLAS kernels take about a tenth of the time per step of the extended ones, for
        // which detail::workersFor is made.
        // Each worker also needs tiles enough in an average update to make up for the meetings
        // around it (a worker woken for a few tiles costs more time than it saves).
        const double averageTiles =
            double(piecesOf(m_rows, kTileRows)) * piecesOf(m_cols / 2, kTileColumns);
        const std::int32_t workers =
            std::min(detail::workersFor(steps / 10.0),
                     std::max(1, static_cast<std::int32_t>(averageTiles / kTilesPerWorker)));
        RowEchelon result;
        if (wanted == EchelonResult::Reduced) {
            result.reduced = std::make_unique<Matrix>(m_rows, m_cols);
            result.reduced->DeterminantStale = 1;
        }
        detail::ChunkQueue copying(piecesOf(m_rows, kChunkRows));
        detail::ChunkQueue copyingBack(piecesOf(m_rows, kChunkRows));
        // The pivots of a panel follow each other after a few microseconds of work each: worker 0
        // takes them alone, the others waiting for the update, which all share. (Shared among
        // two to six workers meeting twice a pivot, they took 15-80 % longer at n = 1000 and
        // 2000 on an idle machine, and longer still on a busy one.)
        detail::SpinBarrier meet(workers, [this] { advance(); });
        detail::Team team(workers);
        team.run([&](std::int32_t worker) {
            for (std::int32_t c = copying.next(); c >= 0; c = copying.next()) {
                copyIn(c);
            }
            meet.arriveAndWait();
            while (m_phase.load() != Phase::Finished) {
                if (m_phase.load() == Phase::Pivot && worker == 0) {
                    while (m_phase.load() == Phase::Pivot) {
                        if (m_step == Step::Eliminate && (m_col - panelBegin(m_panel)) % 8 == 0) {
                            report(reporter, 0.5 * (m_col - panelBegin(m_panel)) /
                                                 (panelEnd(m_panel) - panelBegin(m_panel)));
                        }
                        pivotStep();
                        advancePivot();
                    }
                } else if (m_phase.load() == Phase::Update) {
                    for (std::int32_t t = m_queue.next(); t >= 0; t = m_queue.next()) {
                        if (t < m_tileCount) {
                            updateTile(t);
                        } else {
                            storeChunk(t - m_tileCount);
                        }
                        const std::int32_t done = m_tilesDone.fetch_add(1) + 1;
                        if (worker == 0) {
                            report(reporter, 0.5 + 0.5 * done / m_tiles);
                        }
                    }
                }
                meet.arriveAndWait();
            }
            if (!m_cancelled.load() && !m_overflow.load()) {
                for (std::int32_t c = copyingBack.next(); c >= 0; c = copyingBack.next()) {
                    finishRows(c, result.reduced.get());
                }
            }
        });
        if (m_stopped) {
            std::rethrow_exception(m_stopped);
        }
        if (m_overflow.load()) {
            throw FloatingPointError(FloatingPointError::Fault::Overflow);
        }
        result.pivotColumns = std::move(m_pivotColumns);
        reporter.report(1.0);
        return result;
    }

private:
    enum class Phase
    {
        Start,
        Pivot,     // the pivots of a panel, step by step
        PanelDone, // the panel's columns have all been taken
        Update,    // the tiles of the update right of a panel
        Finished
    };

    enum class Step
    {
        Search,   // the rows' error scales take the last pivot, the next column is searched
        Eliminate // the pivot row right of the panel, the other rows in the panel
    };

    std::int32_t panelBegin(std::int32_t c) const { return c * m_width; }
    std::int32_t panelEnd(std::int32_t c) const { return std::min(m_cols, (c + 1) * m_width); }
    std::int32_t blocksRight() const { return piecesOf(m_cols - panelEnd(m_panel), kBlockColumns); }
    std::int32_t tileColumns() const { return piecesOf(m_cols - panelEnd(m_panel), kTileColumns); }

    // Worker 0's report of a fraction of the current panel's work; a cancel stops the others at
    // the next meeting.
    void report(const detail::ProgressReporter& reporter, double ofPanel)
    {
        if (m_stopped) {
            return;
        }
        const double start = m_panelStart[static_cast<std::size_t>(m_panel)];
        const double size = m_panelStart[static_cast<std::size_t>(m_panel) + 1] - start;
        const double total = m_panelStart.back();
        try {
            reporter.report(total > 0.0 ? (start + ofPanel * size) / total : 0.0);
        } catch (...) {
            m_stopped = std::current_exception();
            m_cancelled.store(true);
        }
    }

    void copyIn(std::int32_t chunk)
    {
        for (std::int32_t i = chunk * kChunkRows; i < std::min(m_rows, (chunk + 1) * kChunkRows);
             ++i) {
            const double* source = m_a.Entries[i];
            std::copy(source, source + m_cols, m_work.row(i));
            double largest = 0.0;
            for (std::int32_t j = 0; j < m_cols; ++j) {
                largest = std::max(largest, std::fabs(source[j]));
            }
            m_scales[static_cast<std::size_t>(i)] = largest;
            m_order[static_cast<std::size_t>(i)] = i;
            m_position[static_cast<std::size_t>(i)] = i;
        }
    }

    // An entry that leaves the double range stays infinite or NaN through every later update,
    // unless it is read as a factor, a pivot candidate or a part of a pivot row, where it is
    // caught; the rest are caught here, in one pass over the rows rather than after each update.
    // Row i of the result is the row that took the i-th pivot; the rows below the last pivot
    // are zero to working precision and set to +0.
    void finishRows(std::int32_t chunk, Matrix* reduced)
    {
        const auto rank = static_cast<std::int32_t>(m_pivotColumns.size());
        bool finite = true;
        for (std::int32_t i = chunk * kChunkRows; i < std::min(m_rows, (chunk + 1) * kChunkRows);
             ++i) {
            const double* source = m_work.row(m_order[static_cast<std::size_t>(i)]);
            finite &= allFinite(source, m_cols);
            if (reduced == nullptr) {
                continue;
            }
            if (i < rank) {
                // A zero of either sign is stored as +0, as SetCell leaves a fresh matrix.
                std::transform(source, source + m_cols, reduced->Entries[i], detail::freshStore);
            } else {
                std::fill(reduced->Entries[i], reduced->Entries[i] + m_cols, 0.0);
            }
        }
        if (!finite) {
            m_overflow.store(true);
        }
    }

    // The serial steps between two meetings (the barrier's completion, which throws nothing):
    // each closes the phase that ended and opens the next one. All the workers meet at the start,
    // after a panel's pivots and after its update.
    void advance()
    {
        try {
            if (m_cancelled.load() || m_overflow.load()) {
                m_phase = Phase::Finished;
                return;
            }
            const Phase ended = m_phase.load();
            if (ended == Phase::Start) {
                beginPanel(0);
            } else if (ended == Phase::PanelDone && m_panelLoaded) {
                // The update right of the panel, and the panel's columns back in their rows.
                m_tileCount = m_pivots > 0 ? piecesOf(m_rows, kTileRows) * tileColumns() : 0;
                m_tiles = m_tileCount + chunks();
                m_panelLoaded = false;
                m_tilesDone.store(0);
                m_queue.reset(m_tiles);
                m_phase = Phase::Update;
                return;
            } else if (m_row >= m_rows || m_panel + 1 >= m_panels) {
                m_phase = Phase::Finished;
                return;
            } else {
                beginPanel(m_panel + 1);
            }
            findPivot();
        } catch (const FloatingPointError&) {
            m_overflow.store(true);
            m_phase = Phase::Finished;
        }
    }

    // After a search: the pivot found, or the column passed over with its candidates set to
    // zero. After an elimination: the pivot is recorded, the next column searched.
    void advancePivot()
    {
        try {
            if (m_cancelled.load() || m_overflow.load()) {
                m_phase = Phase::PanelDone;
                return;
            }
            if (m_step == Step::Eliminate) {
                finishPivot();
                if (m_col < panelEnd(m_panel) && m_row < m_rows) {
                    startSearch(true);
                    return;
                }
                // Later panels judge by the error scales with this pivot.
                for (std::int32_t i = 0; i < m_rows; ++i) {
                    takeLastPivot(i);
                }
                m_phase = Phase::PanelDone;
                return;
            }
            m_loadPanel = false;
            std::int32_t chosen = -1;
            double best = 0.0;
            for (const Candidate& c : m_chunkBest) {
                if (c.position >= 0 &&
                    (c.ratio > best || (c.ratio == best && c.position < chosen))) {
                    best = c.ratio;
                    chosen = c.position;
                }
            }
            if (chosen >= 0) {
                takePivot(chosen);
                m_step = Step::Eliminate;
                return;
            }
            double* const column = m_panelColumns.row(m_col - panelBegin(m_panel));
            for (std::int32_t k = m_row; k < m_rows; ++k) {
                column[m_order[static_cast<std::size_t>(k)]] = 0.0;
            }
            ++m_col;
            if (m_col < panelEnd(m_panel) && m_row < m_rows) {
                startSearch(false);
                return;
            }
            m_phase = Phase::PanelDone;
        } catch (const FloatingPointError&) {
            m_overflow.store(true);
            m_phase = Phase::PanelDone;
        }
    }

    void beginPanel(std::int32_t c)
    {
        m_panel = c;
        m_col = c < m_panels ? panelBegin(c) : m_cols;
        m_pivots = 0;
        m_panelLoaded = false;
        for (std::int32_t j = 0; j < m_width; ++j) {
            std::fill(m_factors.row(j), m_factors.row(j) + m_rows, 0.0);
        }
    }

    void findPivot()
    {
        if (m_panel < m_panels && m_col < panelEnd(m_panel) && m_row < m_rows) {
            startSearch(false);
            // The first search brings the panel's columns in, each chunk its own rows.
            m_loadPanel = true;
            m_panelLoaded = true;
            m_phase = Phase::Pivot;
        } else {
            m_phase = Phase::PanelDone;
        }
    }

    void startSearch(bool afterPivot)
    {
        m_takeLastPivot = afterPivot;
        m_step = Step::Search;
    }

    std::int32_t chunks() const { return piecesOf(m_rows, kChunkRows); }

    void pivotStep()
    {
        if (m_step == Step::Search) {
            for (std::int32_t c = 0; c < chunks(); ++c) {
                searchChunk(c);
            }
            return;
        }
        for (std::int32_t b = 0; b < blocksRight(); ++b) {
            pivotRowBlock(b);
        }
        for (std::int32_t c = 0; c < chunks(); ++c) {
            eliminateInPanel(c);
        }
    }

    // What row i took in from the last pivot row: its factor times that row's largest entry
    // right of the pivot.
    void takeLastPivot(std::int32_t i)
    {
        const double factor = m_factors.row(m_pivots - 1)[i];
        if (factor != 0.0) {
            m_taken[static_cast<std::size_t>(i)] += Extended(std::fabs(factor)) * m_lastLargest;
        }
    }

    // Scaled partial pivoting among the rows not yet pivot rows: the candidate of largest
    // |a_ic| / e_i that is not zero to working precision, the first in the rows' current order
    // on a tie. Each chunk finds its own; the pivot is the best of theirs, the earliest on a tie,
    // as a search of all the rows in order would find it.
    void searchChunk(std::int32_t chunk)
    {
        if (m_loadPanel) {
            loadChunk(chunk);
        }
        const double* const column = m_panelColumns.row(m_col - panelBegin(m_panel));
        Candidate best;
        bool finite = true;
        for (std::int32_t i = chunk * kChunkRows; i < std::min(m_rows, (chunk + 1) * kChunkRows);
             ++i) {
            if (m_takeLastPivot) {
                takeLastPivot(i);
            }
            const std::int32_t position = m_position[static_cast<std::size_t>(i)];
            if (position < m_row) {
                continue;
            }
            const double magnitude = std::fabs(column[i]);
            finite &= std::isfinite(magnitude);
            const double scale = errorScale(i);
            if (!(magnitude > m_relative * scale)) {
                continue; // zero to working precision
            }
            const double ratio = magnitude / scale;
            if (ratio > best.ratio || (ratio == best.ratio && position < best.position)) {
                best = {ratio, position};
            }
        }
        if (!finite) {
            m_overflow.store(true);
        }
        m_chunkBest[static_cast<std::size_t>(chunk)] = best;
    }

    // The row in the given position comes next in the order; its part in the panel is divided
    // by the pivot.
    void takePivot(std::int32_t position)
    {
        const std::int32_t col = m_col;
        const auto at = static_cast<std::size_t>(m_row);
        const auto from = static_cast<std::size_t>(position);
        std::swap(m_order[at], m_order[from]);
        m_position[static_cast<std::size_t>(m_order[at])] = m_row;
        m_position[static_cast<std::size_t>(m_order[from])] = position;
        m_pivot = m_order[at];
        const std::int32_t first = col - panelBegin(m_panel);
        const std::int32_t width = panelEnd(m_panel) - panelBegin(m_panel);
        m_divisor = m_panelColumns.row(first)[m_pivot];
        m_pivotPanelRow[static_cast<std::size_t>(first)] = 1.0;
        for (std::int32_t c = first + 1; c < width; ++c) {
            const double divided = m_panelColumns.row(c)[m_pivot] / m_divisor;
            m_pivotPanelRow[static_cast<std::size_t>(c)] = divided;
            m_panelColumns.row(c)[m_pivot] = divided;
        }
        m_panelColumns.row(first)[m_pivot] = 1.0;
        const double* const divided = m_pivotPanelRow.data() + first;
        detail::requireFinite(divided, width - first);
        m_panelLargest = 0.0;
        for (std::int32_t c = 0; c < width - first; ++c) {
            m_panelLargest = std::max(m_panelLargest, std::fabs(divided[c]));
        }
        // The pivot row takes its own pivot row by a copy, not by the update.
        m_factors.row(m_pivots)[m_pivot] = 0.0;
    }

    double errorScale(std::int32_t i) const
    {
        return std::max(m_scales[static_cast<std::size_t>(i)],
                        detail::toDouble(m_taken[static_cast<std::size_t>(i)]));
    }

    // The pivot row right of the panel as it is at its pivot: its entries less its multiples
    // of the panel's earlier pivot rows (as they were at their pivots), divided by the pivot.
    void pivotRowBlock(std::int32_t block)
    {
        const std::int32_t first = panelEnd(m_panel) + block * kBlockColumns;
        const std::int32_t count = std::min(m_cols - first, kBlockColumns);
        double* const target = m_pivotRows.at(m_pivots, first);
        const double* const source = m_work.at(m_pivot, first);
        std::copy(source, source + count, target);
        subtractRowCombination(m_pivots, count, m_factors.row(0) + m_pivot, m_factors.stride(),
                               m_pivotRows.at(0, first), m_pivotRows.stride(), target);
        double largest = 0.0;
        for (std::int32_t j = 0; j < count; ++j) {
            target[j] /= m_divisor;
            largest = std::max(largest, std::fabs(target[j]));
        }
        if (!allFinite(target, count)) {
            m_overflow.store(true);
        }
        m_blockLargest[static_cast<std::size_t>(block)] = largest;
    }

    // Every row but the pivot row loses its entry in the pivot column, whose value is kept as
    // the row's factor of this pivot; the panel's columns right of it take the pivot row now,
    // those right of the panel in the update after the panel.
    void eliminateInPanel(std::int32_t chunk)
    {
        const std::int32_t at = m_col - panelBegin(m_panel);
        const std::int32_t width = panelEnd(m_panel) - panelBegin(m_panel);
        const std::int32_t first = chunk * kChunkRows;
        const std::int32_t last = std::min(m_rows, first + kChunkRows);
        double* const column = m_panelColumns.row(at);
        double* const factors = m_factors.row(m_pivots);
        bool finite = true;
        for (std::int32_t i = first; i < last; ++i) {
            if (i != m_pivot) {
                finite &= std::isfinite(column[i]);
                factors[i] = column[i];
                column[i] = 0.0;
            }
        }
        // The pivot row's factor is 0: it keeps its divided entries.
        if (at + 1 < width) {
            subtractOuterProduct(width - at - 1, last - first, m_pivotPanelRow.data() + at + 1, 1,
                                 factors + first, m_panelColumns.row(at + 1) + first,
                                 m_panelColumns.stride());
        }
        if (!finite) {
            m_overflow.store(true);
        }
    }

    // The panel's columns of a chunk of rows, to and from the panel's own array.
    void loadChunk(std::int32_t chunk)
    {
        const std::int32_t begin = panelBegin(m_panel);
        const std::int32_t width = panelEnd(m_panel) - begin;
        for (std::int32_t i = chunk * kChunkRows; i < std::min(m_rows, (chunk + 1) * kChunkRows);
             ++i) {
            const double* const source = m_work.at(i, begin);
            for (std::int32_t c = 0; c < width; ++c) {
                m_panelColumns.row(c)[i] = source[c];
            }
        }
    }

    void storeChunk(std::int32_t chunk)
    {
        const std::int32_t begin = panelBegin(m_panel);
        const std::int32_t width = panelEnd(m_panel) - begin;
        for (std::int32_t i = chunk * kChunkRows; i < std::min(m_rows, (chunk + 1) * kChunkRows);
             ++i) {
            double* const target = m_work.at(i, begin);
            for (std::int32_t c = 0; c < width; ++c) {
                target[c] = m_panelColumns.row(c)[i];
            }
        }
    }

    // After the pivot's elimination: the largest entry of the pivot row right of its pivot, for
    // the error scales; the pivot row's own multiples of earlier pivot rows are spent, so that
    // the update leaves its copy as it is.
    void finishPivot()
    {
        double largest = m_panelLargest;
        for (std::int32_t b = 0; b < blocksRight(); ++b) {
            largest = std::max(largest, m_blockLargest[static_cast<std::size_t>(b)]);
        }
        m_lastLargest = largest;
        for (std::int32_t j = 0; j < m_pivots; ++j) {
            m_factors.row(j)[m_pivot] = 0.0;
        }
        m_panelPivots[static_cast<std::size_t>(m_pivots)] = m_pivot;
        m_pivotColumns.push_back(m_col);
        ++m_pivots;
        ++m_row;
        ++m_col;
    }

    // One tile of the update right of the panel: its pivot rows become the kept pivot rows, then
    // every row less its factors times the pivot rows (the pivot rows' factors are those of the
    // panel's later pivots).
    void updateTile(std::int32_t tile)
    {
        const std::int32_t across = tileColumns();
        const std::int32_t firstRow = tile / across * kTileRows;
        const std::int32_t rows = std::min(m_rows - firstRow, kTileRows);
        const std::int32_t first = panelEnd(m_panel) + tile % across * kTileColumns;
        const std::int32_t cols = std::min(m_cols - first, kTileColumns);
        for (std::int32_t k = 0; k < m_pivots; ++k) {
            const std::int32_t i = m_panelPivots[static_cast<std::size_t>(k)];
            if (i >= firstRow && i < firstRow + rows) {
                const double* source = m_pivotRows.at(k, first);
                std::copy(source, source + cols, m_work.at(i, first));
            }
        }
        multiplyLeftTransposed(Update::Subtract, rows, cols, m_pivots, m_factors.row(0) + firstRow,
                               m_factors.stride(), m_pivotRows.at(0, first), m_pivotRows.stride(),
                               m_work.at(firstRow, first), m_work.stride());
    }

    const Matrix& m_a;
    std::int32_t m_rows;
    std::int32_t m_cols;
    std::int32_t m_width;
    std::int32_t m_panels;
    DenseRows m_work;             // the rows in a's order
    DenseRows m_panelColumns;     // the panel's columns while it is taken, column c in row c
    DenseRows m_factors;          // every row's factor of the panel's pivot j in row j
    DenseRows m_pivotRows;        // the panel's pivot rows at their pivots, right of the panel
    std::vector<double> m_scales; // each row's largest |entry| in a
    std::vector<Extended> m_taken;
    std::vector<std::int32_t> m_order; // the rows in pivot order: the first m_row took pivots
    std::vector<std::int32_t> m_panelPivots;
    struct Candidate
    {
        double ratio = 0.0;
        std::int32_t position = -1;
    };
    std::vector<double> m_blockLargest;
    std::vector<std::int32_t> m_position; // each row's place in m_order
    std::vector<double> m_pivotPanelRow;  // the pivot row's part in the panel, divided
    std::vector<Candidate> m_chunkBest;
    std::vector<double> m_panelStart;
    std::vector<std::int32_t> m_pivotColumns;
    double m_relative;

    std::atomic<Phase> m_phase{Phase::Start};
    std::int32_t m_panel = 0;
    std::int32_t m_col = 0;
    std::int32_t m_row = 0;
    std::int32_t m_pivots = 0; // pivots of the current panel
    std::int32_t m_pivot = -1; // the current pivot's row
    double m_divisor = 1.0;
    double m_panelLargest = 0.0;
    double m_lastLargest = 0.0;
    bool m_takeLastPivot = false;
    Step m_step = Step::Search;
    bool m_loadPanel = false;
    bool m_panelLoaded = false;
    std::int32_t m_tileCount = 0;
    std::int32_t m_tiles = 0;
    std::atomic<std::int32_t> m_tilesDone{0};
    detail::ChunkQueue m_queue;
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_cancelled{false};
    std::exception_ptr m_stopped;
};

} // namespace

RowEchelon gaussJordan(const Matrix& a, const detail::ProgressReporter& reporter,
                       EchelonResult wanted)
{
    return GaussJordan(a).run(reporter, wanted);
}

} // namespace mathmatrix::lapack
