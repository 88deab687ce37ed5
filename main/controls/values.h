// Typed access to the workspace's values (the operands, the stored list's items), which it
// holds as MatrixObject and tells apart by Kind: a matrix or a number, in doubles or exact
// (main/controls/exact_values.h); and their shapes in words for messages.
#pragma once

#include "main/controls/exact_values.h"
#include "mathmatrix/mathmatrix.h"

#include <memory>
#include <string>

namespace workspace {

inline bool isMatrix(const mathmatrix::MatrixObject& value)
{
    return value.Kind == mathmatrix::kKindMatrix;
}

inline bool isSingle(const mathmatrix::MatrixObject& value)
{
    return value.Kind == mathmatrix::kKindSingle;
}

// Only for a value whose Kind is kKindMatrix.
inline const mathmatrix::Matrix& asMatrix(const mathmatrix::MatrixObject& value)
{
    return static_cast<const mathmatrix::Matrix&>(value);
}

inline mathmatrix::Matrix& asMatrix(mathmatrix::MatrixObject& value)
{
    return static_cast<mathmatrix::Matrix&>(value);
}

// Only for a value whose Kind is kKindSingle.
inline const mathmatrix::MatrixSingle& asSingle(const mathmatrix::MatrixObject& value)
{
    return static_cast<const mathmatrix::MatrixSingle&>(value);
}

inline mathmatrix::MatrixSingle& asSingle(mathmatrix::MatrixObject& value)
{
    return static_cast<mathmatrix::MatrixSingle&>(value);
}

// A matrix of either kind, floating or exact.
inline bool hasMatrixShape(const mathmatrix::MatrixObject& value)
{
    return isMatrix(value) || isExactMatrix(value);
}

// The row and column counts of a matrix of either kind; 1 and 1 for a number.
inline std::int32_t rowsOf(const mathmatrix::MatrixObject& value)
{
    if (isMatrix(value)) {
        return asMatrix(value).Rows;
    }
    return isExactMatrix(value) ? asExactMatrix(value).rows() : 1;
}

inline std::int32_t colsOf(const mathmatrix::MatrixObject& value)
{
    if (isMatrix(value)) {
        return asMatrix(value).Cols;
    }
    return isExactMatrix(value) ? asExactMatrix(value).cols() : 1;
}

// An equal, independent value. A second ReadEditor right after a first one yields exactly
// this (the first has already normalised the texts), without parsing every cell again.
inline std::unique_ptr<mathmatrix::MatrixObject> copyValue(const mathmatrix::MatrixObject& value)
{
    if (isMatrix(value)) {
        return std::make_unique<mathmatrix::Matrix>(asMatrix(value));
    }
    if (isExactMatrix(value)) {
        return std::make_unique<ExactMatrix>(static_cast<const ExactMatrix&>(value));
    }
    if (isExactSingle(value)) {
        return std::make_unique<ExactSingle>(static_cast<const ExactSingle&>(value));
    }
    return std::make_unique<mathmatrix::MatrixSingle>(asSingle(value));
}

// The value's shape for messages: "3 x 2" for a matrix of 3 rows and 2 columns, "a number"
// for a single number.
inline std::string shapeText(const mathmatrix::MatrixObject& value)
{
    if (!hasMatrixShape(value)) {
        return "a number";
    }
    return std::to_string(rowsOf(value)) + " x " + std::to_string(colsOf(value));
}

// What a one-operand command runs on the value, for the progress dialog: "Inverse of a
// 5000 x 5000 matrix".
inline std::string jobText(const std::string& what, const mathmatrix::MatrixObject& value)
{
    if (!hasMatrixShape(value)) {
        return what + " of a number";
    }
    return what + " of a " + shapeText(value) + " matrix";
}

} // namespace workspace
