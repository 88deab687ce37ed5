#include "main/controls/exact_values.h"

#include "main/controls/values.h"

#include <cmath>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::MatrixSingle;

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
    for (std::int32_t r = 0; r < source.Rows; ++r) {
        for (std::int32_t c = 0; c < source.Cols; ++c) {
            if (source.Entries[r][c] != 0.0) {
                result.setFromDouble(r, c, source.Entries[r][c]);
            }
        }
    }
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
    for (std::int32_t r = 0; r < source.rows(); ++r) {
        for (std::int32_t c = 0; c < source.cols(); ++c) {
            const double entry = source.entryDouble(r, c);
            if (!std::isfinite(entry)) {
                throw mathmatrix::FloatingPointError(
                    mathmatrix::FloatingPointError::Fault::Overflow);
            }
            result->Entries[r][c] = entry;
        }
    }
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

ExactOperand::ExactOperand(const MatrixObject& value) : m_value(&value)
{
    if (!isExact(value)) {
        m_converted = exactValueOf(value);
        m_value = m_converted.get();
    }
}

} // namespace workspace
