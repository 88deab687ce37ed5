#include "mathmatrix/detail/bands.h"
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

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

// Every entry of the result is written once, so it starts unfilled: clearing 72 MB first would
// cost as much as the products.
std::unique_ptr<Matrix> Matrix::Kronecker(const Matrix& other, const Progress& progress) const
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t rows = std::int64_t(Rows) * other.Rows;
    const std::int64_t cols = std::int64_t(Cols) * other.Cols;
    if (rows > kLargest || cols > kLargest) {
        throw std::invalid_argument("Kronecker product is too large for a matrix.");
    }
    auto result = std::make_unique<Matrix>(static_cast<std::int32_t>(rows),
                                           static_cast<std::int32_t>(cols), Matrix::Unfilled{});
    std::atomic<bool> changed{false};
    std::atomic<bool> finite{true};
    std::vector<double> rightLargest(static_cast<std::size_t>(other.Rows), 0.0);
    for (std::int32_t k = 0; k < other.Rows; ++k) {
        for (std::int32_t l = 0; l < other.Cols; ++l) {
            rightLargest[k] = std::max(rightLargest[k], std::fabs(other.Entries[k][l]));
        }
    }
    // One band item is one row of the result: row i * other.Rows + k is row i of this times
    // row k of other.
    detail::runBands(result->Rows, double(cols), detail::ProgressReporter(progress),
                     [&](std::int32_t begin, std::int32_t end) {
                         bool bandChanged = false;
                         bool bandFinite = true;
                         for (std::int32_t r = begin; r < end; ++r) {
                             const std::int32_t i = r / other.Rows;
                             const std::int32_t k = r % other.Rows;
                             const double* right = other.Entries[k];
                             double* target = result->Entries[r];
                             for (std::int32_t j = 0; j < Cols; ++j) {
                                 const double factor = Entries[i][j];
                                 // Rounding is monotonic: no product of the block exceeds
                                 // the largest one, so one test per block finds an overflow.
                                 bandFinite &= std::isfinite(std::fabs(factor) * rightLargest[k]);
                                 double* block = target + std::int64_t(j) * other.Cols;
                                 bool blockChanged = false;
                                 for (std::int32_t l = 0; l < other.Cols; ++l) {
                                     // + 0.0 turns a zero of either sign into +0.0, as SetCell
                                     // leaves a fresh matrix, and changes nothing else.
                                     const double value = factor * right[l] + 0.0;
                                     block[l] = value;
                                     blockChanged |= value != 0.0;
                                 }
                                 bandChanged |= blockChanged;
                             }
                         }
                         if (bandChanged) {
                             changed.store(true, std::memory_order_relaxed);
                         }
                         if (!bandFinite) {
                             finite.store(false, std::memory_order_relaxed);
                         }
                     });
    if (!finite.load()) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
    result->DeterminantStale = changed.load() ? 1 : 0;
    return result;
}

} // namespace mathmatrix
