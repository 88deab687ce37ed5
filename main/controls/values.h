// Typed access to the workspace's values (the operands, the stored list's items), which it
// holds as MatrixObject and tells apart by Kind, and their shapes in words for messages.
#pragma once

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

// An equal, independent value. A second ReadEditor right after a first one yields exactly
// this (the first has already normalised the texts), without parsing every cell again.
inline std::unique_ptr<mathmatrix::MatrixObject> copyValue(const mathmatrix::MatrixObject& value)
{
    if (isMatrix(value)) {
        return std::make_unique<mathmatrix::Matrix>(asMatrix(value));
    }
    return std::make_unique<mathmatrix::MatrixSingle>(asSingle(value));
}

// The value's shape for messages: "3 x 2" for a matrix of 3 rows and 2 columns, "a number"
// for a single number.
inline std::string shapeText(const mathmatrix::MatrixObject& value)
{
    if (!isMatrix(value)) {
        return "a number";
    }
    const auto& matrix = asMatrix(value);
    return std::to_string(matrix.Rows) + " x " + std::to_string(matrix.Cols);
}

// What a one-operand command runs on the value, for the progress dialog: "Inverse of a
// 5000 x 5000 matrix".
inline std::string jobText(const std::string& what, const mathmatrix::MatrixObject& value)
{
    if (!isMatrix(value)) {
        return what + " of a number";
    }
    return what + " of a " + shapeText(value) + " matrix";
}

} // namespace workspace
