#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

double Matrix::Determinant(const Progress&) const
{
    throw std::logic_error("Determinant is not available yet.");
}

bool Matrix::IsUpperTriangular() const
{
    return false;
}

} // namespace mathmatrix
