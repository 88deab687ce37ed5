#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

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

} // namespace

// The loops run i, k, j so that the innermost loop walks rows of both storage arrays; every
// entry still receives its terms in the order k = 0, 1, ... and each partial sum is rounded to
// double where it is stored, so the values are those of the i, j, k order.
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
                const double sum = detail::toDouble(Extended(sums[j]) + aik * Extended(b[j]));
                detail::storeIfChanged(sums[j], sum);
            }
        }
        // A partial sum that overflowed stays infinite (or becomes NaN) through the later
        // finite terms, so testing the finished row catches every overflow.
        detail::requireFinite(sums, width);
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
