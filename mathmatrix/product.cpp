#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>
#include <vector>

namespace mathmatrix {
namespace {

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

} // namespace

// The loops run i, k, j so that the innermost loop walks rows of both storage arrays; every
// entry still receives its terms in the order k = 0, 1, ... and each partial sum is rounded to
// double where it is stored, so the values are those of the i, j, k order. Partial sums are
// stored plainly: the sign of a zero never changes a non-zero result, and the zero entries are
// replayed afterwards with the write rule of SetCell.
std::unique_ptr<Matrix> Matrix::Multiply(const Matrix& other, const Progress& progress) const
{
    if (Cols != other.Rows) {
        throw std::invalid_argument("Multiplication isn't allowed for this matrixes.");
    }
    const detail::ProgressReporter reporter(progress);
    const std::int32_t stride = detail::ProgressReporter::stride(Rows);
    auto result = std::make_unique<Matrix>(Rows, other.Cols);
    const std::int32_t inner = Cols;
    const std::int32_t width = other.Cols;
    bool changed = false;
    std::vector<std::int32_t> nonZeroColumns;
    for (std::int32_t i = 0; i < Rows; ++i) {
        if (i % stride == 0) {
            reporter.report(double(i) / Rows);
        }
        const double* a = Entries[i];
        double* sums = result->Entries[i];
        for (std::int32_t k = 0; k < inner; ++k) {
            const Extended aik = a[k];
            const double* b = other.Entries[k];
            for (std::int32_t j = 0; j < width; ++j) {
                sums[j] = detail::toDouble(Extended(sums[j]) + aik * Extended(b[j]));
            }
        }
        // A partial sum that overflowed stays infinite (or becomes NaN) through the later
        // finite terms, so testing the finished row catches every overflow.
        detail::requireFinite(sums, width);
        nonZeroColumns.clear();
        for (std::int32_t j = 0; j < width; ++j) {
            if (sums[j] != 0.0) {
                continue;
            }
            if (nonZeroColumns.empty()) {
                for (std::int32_t k = 0; k < inner; ++k) {
                    if (a[k] != 0.0) {
                        nonZeroColumns.push_back(k);
                    }
                }
            }
            sums[j] = replayZeroEntry(a, nonZeroColumns, other, j);
        }
        for (std::int32_t j = 0; j < width && !changed; ++j) {
            changed = sums[j] != 0.0;
        }
    }
    if (!changed) {
        changed = anyTermNonZero(*this, other);
    }
    result->DeterminantStale = changed ? 1 : 0;
    return result;
}

} // namespace mathmatrix
