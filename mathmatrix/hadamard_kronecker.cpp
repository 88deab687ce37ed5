#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <atomic>
#include <limits>
#include <stdexcept>

namespace mathmatrix {
namespace {

// Writes a(i, j) x b(k, l) rounded once for k, l of b into target row segments, as SetCell
// writes into a fresh matrix (a zero of either sign leaves +0.0). Returns whether any entry
// became non-zero. The product is taken in double: through Extended it would be rounded twice,
// to 64 bits and then to 53, and one in a few thousand would end one unit off.
bool storeProduct(double* target, double factor, const double* row, std::int32_t count)
{
    bool changed = false;
    for (std::int32_t l = 0; l < count; ++l) {
        const double value = factor * row[l];
        detail::requireFinite(value);
        if (value != 0.0) {
            target[l] = value;
            changed = true;
        }
    }
    return changed;
}

} // namespace

std::unique_ptr<Matrix> Matrix::Hadamard(const Matrix& other, const Progress& progress) const
{
    if (Rows != other.Rows || Cols != other.Cols) {
        throw std::invalid_argument(
            "Hadamard product isn't allowed for matrixes with different sizes.");
    }
    auto result = std::make_unique<Matrix>(Rows, Cols);
    std::atomic<bool> changed{false};
    detail::runBands(Rows, Cols, detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         // One shared flag written once per band, not per entry: workers
                         // writing it per entry would fight over its cache line.
                         bool bandChanged = false;
                         for (std::int32_t i = begin; i < end; ++i) {
                             double* target = result->Entries[i];
                             const double* a = Entries[i];
                             const double* b = other.Entries[i];
                             for (std::int32_t j = 0; j < Cols; ++j) {
                                 bandChanged |= storeProduct(target + j, a[j], b + j, 1);
                             }
                         }
                         if (bandChanged) {
                             changed.store(true, std::memory_order_relaxed);
                         }
                     });
    result->DeterminantStale = changed.load() ? 1 : 0;
    return result;
}

std::unique_ptr<Matrix> Matrix::Kronecker(const Matrix& other, const Progress& progress) const
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t rows = std::int64_t(Rows) * other.Rows;
    const std::int64_t cols = std::int64_t(Cols) * other.Cols;
    if (rows > kLargest || cols > kLargest) {
        throw std::invalid_argument("Kronecker product is too large for a matrix.");
    }
    auto result =
        std::make_unique<Matrix>(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
    std::atomic<bool> changed{false};
    // One band item is one row of the result: row i * other.Rows + k is row i of this times
    // row k of other.
    detail::runBands(result->Rows, double(cols), detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         bool bandChanged = false;
                         for (std::int32_t r = begin; r < end; ++r) {
                             const std::int32_t i = r / other.Rows;
                             const std::int32_t k = r % other.Rows;
                             double* target = result->Entries[r];
                             for (std::int32_t j = 0; j < Cols; ++j) {
                                 bandChanged |=
                                     storeProduct(target + std::int64_t(j) * other.Cols,
                                                  Entries[i][j], other.Entries[k], other.Cols);
                             }
                         }
                         if (bandChanged) {
                             changed.store(true, std::memory_order_relaxed);
                         }
                     });
    result->DeterminantStale = changed.load() ? 1 : 0;
    return result;
}

} // namespace mathmatrix
