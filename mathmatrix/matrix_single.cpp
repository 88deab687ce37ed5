/*
 * Arithmetic on single numbers: each operation widens both operands to Extended, computes there,
 * rounds the result to double once and hands it to requireFinite before wrapping it in a new
 * object. The operands stay unchanged and the caller owns the result.
 */
#include "mathmatrix/detail/numeric.h"
#include "mathmatrix/mathmatrix.h"

namespace mathmatrix {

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
    const double sum = detail::toDouble(Extended(Value) + Extended(other.Value));
    detail::requireFinite(sum);
    return std::make_unique<MatrixSingle>(sum);
}

std::unique_ptr<MatrixSingle> MatrixSingle::Subtract(const MatrixSingle& other) const
{
    const double difference = detail::toDouble(Extended(Value) - Extended(other.Value));
    detail::requireFinite(difference);
    return std::make_unique<MatrixSingle>(difference);
}

std::unique_ptr<MatrixSingle> MatrixSingle::Multiply(const MatrixSingle& other) const
{
    const double product = detail::toDouble(Extended(Value) * Extended(other.Value));
    detail::requireFinite(product);
    return std::make_unique<MatrixSingle>(product);
}

// The divisor is tested before dividing: the division itself would yield an infinity or a NaN.
std::unique_ptr<MatrixSingle> MatrixSingle::Divide(const MatrixSingle& other) const
{
    // The comparison also matches -0.0. With a zero divisor, 0 / 0 is reported as InvalidOperation
    // and 5 / 0 as DivisionByZero.
    if (other.Value == 0.0) {
        throw FloatingPointError(Value == 0.0 ? FloatingPointError::Fault::InvalidOperation
                                              : FloatingPointError::Fault::DivisionByZero);
    }
    const double quotient = detail::toDouble(Extended(Value) / Extended(other.Value));
    // A non-zero divisor can still push the quotient past the double range, as 1e308 / 1e-10 does.
    detail::requireFinite(quotient);
    return std::make_unique<MatrixSingle>(quotient);
}

} // namespace mathmatrix
