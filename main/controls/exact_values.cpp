#include "main/controls/exact_values.h"

#include "main/controls/values.h"
#include "mathmatrix/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <flint/flint.h>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;

namespace {

// A conversion costs some hundred nanoseconds per entry (a shortest text and its reading, or
// an exact quotient): a 3000 x 3000 matrix takes seconds on one thread. Rows go to the
// workers in chunks of about this many entries.
constexpr std::size_t kParallelEntries = 16384;

// Runs row(r) for every row of a rows x cols matrix, on several workers when it is large.
void forEachRow(std::int32_t rows, std::int32_t cols, const std::function<void(std::int32_t)>& row)
{
    const std::size_t entries = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const auto workers = static_cast<std::int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(mathmatrix::ThreadCount()), entries / kParallelEntries + 1));
    // Chunks of rows of about kParallelEntries entries, each giving back what it cached.
    const std::int32_t rowsPerChunk =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(kParallelEntries) / std::max(cols, 1));
    const std::int32_t chunks = rows > 0 ? (rows - 1) / rowsPerChunk + 1 : 0;
    const std::thread::id caller = std::this_thread::get_id();
    mathmatrix::runChunks(workers, chunks, [&](std::int32_t chunk) {
        const WorkerNumbers numbers(caller);
        const std::int32_t last = std::min(rows, (chunk + 1) * rowsPerChunk);
        for (std::int32_t r = chunk * rowsPerChunk; r < last; ++r) {
            row(r);
        }
    });
}

} // namespace

double nearestDouble(const exact::Rational& number)
{
    const double value = number.toDouble();
    if (!std::isfinite(value)) {
        throw mathmatrix::FloatingPointError(mathmatrix::FloatingPointError::Fault::Overflow);
    }
    return value;
}

exact::RationalMatrix exactMatrixOf(const MatrixObject& matrix)
{
    if (isExactMatrix(matrix)) {
        return asExactMatrix(matrix);
    }
    const Matrix& source = asMatrix(matrix);
    exact::RationalMatrix result(source.Rows, source.Cols);
    // Each worker writes entries of its own rows only.
    forEachRow(source.Rows, source.Cols, [&source, &result](std::int32_t r) {
        for (std::int32_t c = 0; c < source.Cols; ++c) {
            if (source.Entries[r][c] != 0.0) {
                result.setFromDouble(r, c, source.Entries[r][c]);
            }
        }
    });
    return result;
}

exact::Rational exactNumberOf(const MatrixObject& single)
{
    if (isExactSingle(single)) {
        return asExactSingle(single);
    }
    return exact::Rational::fromDouble(asSingle(single).Value);
}

std::unique_ptr<MatrixObject> exactValueOf(const MatrixObject& value)
{
    if (isMatrix(value) || isExactMatrix(value)) {
        return std::make_unique<ExactMatrix>(exactMatrixOf(value));
    }
    return std::make_unique<ExactSingle>(exactNumberOf(value));
}

std::unique_ptr<Matrix> floatingMatrixOf(const MatrixObject& matrix)
{
    if (isMatrix(matrix)) {
        return std::make_unique<Matrix>(asMatrix(matrix));
    }
    const exact::RationalMatrix& source = asExactMatrix(matrix);
    auto result = std::make_unique<Matrix>(source.rows(), source.cols());
    double* const* const entries = result->Entries;
    forEachRow(source.rows(), source.cols(), [&source, entries](std::int32_t r) {
        for (std::int32_t c = 0; c < source.cols(); ++c) {
            const double entry = source.entryDouble(r, c);
            if (!std::isfinite(entry)) {
                throw mathmatrix::FloatingPointError(
                    mathmatrix::FloatingPointError::Fault::Overflow);
            }
            entries[r][c] = entry;
        }
    });
    result->DeterminantStale = 1;
    return result;
}

std::unique_ptr<MatrixObject> floatingValueOf(const MatrixObject& value)
{
    if (isMatrix(value) || isExactMatrix(value)) {
        return floatingMatrixOf(value);
    }
    if (isSingle(value)) {
        return std::make_unique<MatrixSingle>(asSingle(value));
    }
    return std::make_unique<MatrixSingle>(nearestDouble(asExactSingle(value)));
}

WorkerNumbers::~WorkerNumbers()
{
    if (m_onWorker) {
        flint_cleanup();
    }
}

ExactOperand::ExactOperand(const MatrixObject& value) : m_value(&value)
{
    if (!isExact(value)) {
        m_converted = exactValueOf(value);
        m_value = m_converted.get();
    }
}

} // namespace workspace
