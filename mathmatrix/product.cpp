#include "mathmatrix/detail/accumulate.h"
#include "mathmatrix/detail/integer_product.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mathmatrix {
namespace {

// Terms and columns per pass of the extended kernel: the right operand's block of 128 rows by
// 256 columns (a quarter megabyte) stays in the core's own cache while every row group of a
// chunk runs over it.
constexpr std::int32_t kDepthBlock = 128;
constexpr std::int32_t kWidthBlock = 256;
// Rows per chunk of the integer kernel: sixteen row groups share each loaded panel slice,
// and the chunk's slice of the left operand stays in the core's own cache.
constexpr std::int32_t kIntegerChunkRows = 96;

// Whether some term a(i, k) * b(k, j), rounded to double, is not zero. While a running sum is
// still +0.0 the next partial sum is exactly that rounded term, so for a result that ends all
// zero this tells whether any partial sum was ever written.
bool anyTermNonZero(const Matrix& a, const Matrix& b)
{
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t k = 0; k < a.Cols; ++k) {
            const Extended aik = a.Entries[i][k];
            if (aik == 0.0L) {
                continue;
            }
            const double* bk = b.Entries[k];
            for (std::int32_t j = 0; j < b.Cols; ++j) {
                if (detail::toDouble(aik * Extended(bk[j])) != 0.0) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The value a zero entry (i, j) gets when every partial sum is written as SetCell writes it:
// a computed sum equal to the stored one (a zero of the other sign) is not written. Only the
// sign of a zero can differ from a plain store, so only zero entries are replayed. Terms with a
// zero factor add a zero, which stores nothing, so only the columns k with a(i, k) != 0 count.
double replayZeroEntry(const double* ai, const std::vector<std::int32_t>& nonZeroColumns,
                       const Matrix& b, std::int32_t j)
{
    double sum = 0.0;
    for (const std::int32_t k : nonZeroColumns) {
        detail::storeIfChanged(
            sum, detail::toDouble(Extended(sum) + Extended(ai[k]) * Extended(b.Entries[k][j])));
    }
    return sum;
}

// Rows first .. last-1 with the extended kernel: every entry takes its terms in the order
// k = 0, 1, ... (the depth blocks in order, the terms of a block in order), each partial sum
// rounded to double where it is stored.
void extendedRows(const Matrix& a, const Matrix& b, Matrix& result, std::int32_t first,
                  std::int32_t last)
{
    const std::int32_t depth = a.Cols;
    const std::int32_t width = b.Cols;
    const double* factors[detail::kAccumulateRows];
    for (std::int32_t j0 = 0; j0 < width; j0 += kWidthBlock) {
        const std::int32_t j1 = std::min(width, j0 + kWidthBlock);
        for (std::int32_t k0 = 0; k0 < depth; k0 += kDepthBlock) {
            const std::int32_t terms = std::min(kDepthBlock, depth - k0);
            for (std::int32_t i = first; i < last; i += detail::kAccumulateRows) {
                const std::int32_t rows = std::min(detail::kAccumulateRows, last - i);
                for (std::int32_t r = 0; r < rows; ++r) {
                    factors[r] = a.Entries[i + r] + k0;
                }
                detail::accumulateTerms(detail::Term::Add, result.Entries + i, rows, b.Entries + k0,
                                        {factors}, terms, j0, j1);
            }
        }
    }
}

// Overflow test, zero replay and the write flag of finished rows; returns whether a row holds
// a non-zero entry.
bool finishRows(const Matrix& a, const Matrix& b, Matrix& result, std::int32_t first,
                std::int32_t last)
{
    const std::int32_t width = b.Cols;
    bool nonZero = false;
    std::vector<std::int32_t> nonZeroColumns;
    for (std::int32_t i = first; i < last; ++i) {
        const double* ai = a.Entries[i];
        double* sums = result.Entries[i];
        // A partial sum that overflowed stays infinite (or becomes NaN) through the later
        // finite terms, so testing the finished row catches every overflow.
        detail::requireFinite(sums, width);
        nonZeroColumns.clear();
        bool columnsKnown = false;
        for (std::int32_t j = 0; j < width; ++j) {
            if (sums[j] != 0.0) {
                nonZero = true;
                continue;
            }
            if (!columnsKnown) {
                for (std::int32_t k = 0; k < a.Cols; ++k) {
                    if (ai[k] != 0.0) {
                        nonZeroColumns.push_back(k);
                    }
                }
                columnsKnown = true;
            }
            sums[j] = replayZeroEntry(ai, nonZeroColumns, b, j);
            nonZero |= sums[j] != 0.0;
        }
    }
    return nonZero;
}

// Whether both operands hold only integers small enough for the exact double kernel: the rows
// of both are tested in chunks by the workers.
bool integerOperands(const Matrix& a, const Matrix& b, std::int32_t workers, std::int32_t chunkRows)
{
    const std::int32_t chunksA = (a.Rows + chunkRows - 1) / chunkRows;
    const std::int32_t chunksB = (b.Rows + chunkRows - 1) / chunkRows;
    std::vector<double> largest(static_cast<std::size_t>(chunksA + chunksB), 0.0);
    std::atomic<bool> fractions{false};
    detail::ChunkQueue queue(chunksA + chunksB);
    detail::Team team(workers);
    team.run([&](std::int32_t) {
        for (std::int32_t chunk = queue.next(); chunk >= 0 && !fractions.load();
             chunk = queue.next()) {
            const Matrix& m = chunk < chunksA ? a : b;
            const std::int32_t first = (chunk < chunksA ? chunk : chunk - chunksA) * chunkRows;
            largest[chunk] =
                detail::integerMagnitude(m, first, std::min(m.Rows, first + chunkRows));
            if (largest[chunk] < 0.0) {
                fractions.store(true);
            }
        }
    });
    if (fractions.load()) {
        return false;
    }
    const auto split = largest.begin() + chunksA;
    const double largestA = chunksA > 0 ? *std::max_element(largest.begin(), split) : 0.0;
    const double largestB = chunksB > 0 ? *std::max_element(split, largest.end()) : 0.0;
    return detail::integerBoundHolds(a.Cols, largestA, largestB);
}

} // namespace

// Row groups of the result are independent, so the workers take chunks of rows; within a chunk
// the loops run over blocks of the right operand so that several rows share each loaded entry.
// Every entry still receives its terms in the order k = 0, 1, ... and each partial sum is
// rounded to double where it is stored, so the values are those of the i, j, k order. Partial
// sums are stored plainly: the sign of a zero never changes a non-zero result, and the zero
// entries are replayed afterwards with the write rule of SetCell.
std::unique_ptr<Matrix> Matrix::Multiply(const Matrix& other, const Progress& progress) const
{
    if (Cols != other.Rows) {
        throw std::invalid_argument("Multiplication isn't allowed for this matrixes.");
    }
    const detail::ProgressReporter reporter(progress);
    reporter.report(0.0);
    auto result = std::make_unique<Matrix>(Rows, other.Cols);
    const double steps = double(Rows) * double(Cols) * double(other.Cols);
    const std::int32_t workers = detail::workersFor(steps);

    // Chunks of whole row groups of both kernels (4 and 6 rows), about eight per worker so that
    // a slow worker is made up for.
    std::int32_t chunkRows = std::clamp<std::int32_t>(Rows / (workers * 8) / 12 * 12, 12, 48);

    std::optional<detail::IntegerProduct> integer;
    if (integerOperands(*this, other, workers, chunkRows)) {
        integer.emplace(other);
    }
    const std::int32_t panels = integer ? integer->panelCount() : 0;
    // The integer kernel is fast enough that the right operand's loads would bound it: each
    // panel slice it loads serves every row of a chunk, so its chunks are taller, and are cut
    // into column parts instead where the workers need more of them.
    std::int32_t parts = 1;
    if (integer) {
        chunkRows = kIntegerChunkRows;
        // A left operand without rows still counts as one chunk: the parts divide by it.
        const std::int32_t rowChunks =
            std::max<std::int32_t>(1, (Rows + chunkRows - 1) / chunkRows);
        parts = std::clamp<std::int32_t>((8 * workers + rowChunks - 1) / rowChunks, 1,
                                         std::max<std::int32_t>(1, panels / 4));
    }
    const std::int32_t chunks = (Rows + chunkRows - 1) / chunkRows;
    const std::int32_t panelChunk = 8;
    detail::ChunkQueue packing((panels + panelChunk - 1) / panelChunk);
    detail::SpinBarrier packed(workers, [] {});
    detail::ChunkQueue queue(chunks * parts);
    // Parts of a chunk not yet computed: whoever computes the last one finishes the rows.
    const auto partsLeft = std::make_unique<std::atomic<std::int32_t>[]>(std::size_t(chunks));
    for (std::int32_t chunk = 0; chunk < chunks; ++chunk) {
        partsLeft[chunk].store(parts, std::memory_order_relaxed);
    }
    std::atomic<std::int32_t> rowsDone{0};
    std::atomic<bool> nonZero{false};
    detail::Team team(workers);
    team.run([&](std::int32_t worker) {
        if (integer) {
            for (std::int32_t chunk = packing.next(); chunk >= 0; chunk = packing.next()) {
                integer->packPanels(chunk * panelChunk, std::min(panels, (chunk + 1) * panelChunk));
            }
            packed.arriveAndWait();
        }
        double reported = 0.0;
        for (std::int32_t tile = queue.next(); tile >= 0 && !team.stopRequested();
             tile = queue.next()) {
            const std::int32_t chunk = tile / parts;
            const std::int32_t part = tile % parts;
            const std::int32_t first = chunk * chunkRows;
            const std::int32_t last = std::min(Rows, first + chunkRows);
            if (integer) {
                integer->computeRows(*this, *result, first, last, panels * part / parts,
                                     panels * (part + 1) / parts);
            } else {
                extendedRows(*this, other, *result, first, last);
            }
            if (partsLeft[chunk].fetch_sub(1, std::memory_order_acq_rel) != 1) {
                continue;
            }
            if (finishRows(*this, other, *result, first, last)) {
                nonZero.store(true, std::memory_order_relaxed);
            }
            const std::int32_t done = rowsDone.fetch_add(last - first) + (last - first);
            const double fraction = double(done) / Rows;
            if (worker == 0 && fraction - reported >= 1.0 / 32) {
                reporter.report(fraction);
                reported = fraction;
            }
        }
    });
    const bool changed = nonZero.load() || anyTermNonZero(*this, other);
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
