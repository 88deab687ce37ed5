#include "mathmatrix/detail/cells.h"
#include "mathmatrix/mathmatrix.h"

namespace mathmatrix {

namespace {

// One step carried in Extended and rounded once into the new value.
std::unique_ptr<MatrixSingle> single(Extended value)
{
    const double rounded = static_cast<double>(value);
    detail::requireFinite(rounded);
    return std::make_unique<MatrixSingle>(rounded);
}

} // namespace

MatrixSingle::MatrixSingle()
{
    Kind = kKindSingle;
}

MatrixSingle::MatrixSingle(double value) : Value(value)
{
    Kind = kKindSingle;
}

std::unique_ptr<MatrixSingle> MatrixSingle::Add(const MatrixSingle& other) const
{
    return single(static_cast<Extended>(Value) + static_cast<Extended>(other.Value));
}

std::unique_ptr<MatrixSingle> MatrixSingle::Subtract(const MatrixSingle& other) const
{
    return single(static_cast<Extended>(Value) - static_cast<Extended>(other.Value));
}

std::unique_ptr<MatrixSingle> MatrixSingle::Multiply(const MatrixSingle& other) const
{
    return single(static_cast<Extended>(Value) * static_cast<Extended>(other.Value));
}

// The divisor is the user's own number: the one place where x / 0 and 0 / 0 can arise.
std::unique_ptr<MatrixSingle> MatrixSingle::Divide(const MatrixSingle& other) const
{
    if (other.Value == 0.0) {
        throw FloatingPointError(Value == 0.0 ? FloatingPointError::Fault::InvalidOperation
                                              : FloatingPointError::Fault::DivisionByZero);
    }
    return single(static_cast<Extended>(Value) / static_cast<Extended>(other.Value));
}

} // namespace mathmatrix
