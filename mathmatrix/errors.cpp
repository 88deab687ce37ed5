/*
 * Maps each fault to a string literal, so the returned text stays valid after the error object is
 * gone.
 */
#include "mathmatrix/errors.h"

namespace mathmatrix {

const char* FloatingPointError::what() const noexcept
{
    switch (m_fault) {
    case Fault::Overflow:
        return "Floating point overflow";
    case Fault::DivisionByZero:
        return "Floating point division by zero";
    case Fault::InvalidOperation:
        return "Invalid floating point operation";
    }
    return "Invalid floating point operation";
}

} // namespace mathmatrix
