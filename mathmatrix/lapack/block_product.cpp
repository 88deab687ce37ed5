/*
 * Workers draw blocks of rows of c from a shared queue, compute each with one kernel product over
 * all of b, and check it for overflow while the caller's exception waits until the run is over.
 */
#include "mathmatrix/lapack/block_product.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/lapack/lapack.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mathmatrix::lapack {

void multiplyByRows(const DenseRows& a, const DenseRows& b, DenseRows& c,
                    const detail::ProgressReporter& reporter)
{
    const std::int32_t rows = a.rows();
    const std::int32_t inner = a.cols();
    const std::int32_t cols = b.cols();
    // About sixteen blocks, of 16 to 128 rows: enough for the workers to share, each a product
    // large enough to run at the kernel's speed.
    const std::int32_t blockRows = std::clamp(rows / 16 / 8 * 8, 16, 128);
    // Rounded up so a shorter last block takes the remainder: 1000 rows give blocks of 56, so 18
    // blocks, the last of 48.
    const std::int32_t blocks = (rows + blockRows - 1) / blockRows;
    const double steps = double(rows) * inner * cols;
    detail::ChunkQueue queue(blocks);
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> finite{true};
    // workersFor is made for steps about ten times as slow as the kernel's, hence the division;
    // workers beyond the number of blocks would find nothing to do.
    detail::Team team(std::min(blocks, detail::workersFor(steps / 10.0)));
    team.run([&](std::int32_t worker) {
        for (std::int32_t block = queue.next(); block >= 0 && !team.stopRequested();
             block = queue.next()) {
            const std::int32_t first = block * blockRows;
            const std::int32_t count = std::min(rows - first, blockRows);
            multiply(Update::Overwrite, count, cols, inner, a.row(first), a.stride(), b.row(0),
                     b.stride(), c.row(first), c.stride());
            bool blockFinite = true;
            for (std::int32_t i = first; i < first + count; ++i) {
                const double* row = c.row(i);
                for (std::int32_t j = 0; j < cols; ++j) {
                    blockFinite &= std::isfinite(row[j]);
                }
            }
            // The flag only ever turns false, so the order of the workers' stores does not matter.
            if (!blockFinite) {
                finite.store(false, std::memory_order_relaxed);
            }
            const std::int32_t finished = done.fetch_add(1) + 1;
            // The count covers every worker's blocks, though worker 0 alone reports it.
            if (worker == 0) {
                reporter.report(double(finished) / blocks);
            }
        }
    });
    if (!finite.load()) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
}

} // namespace mathmatrix::lapack
