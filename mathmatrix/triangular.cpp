#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

std::unique_ptr<Matrix> Matrix::Triangular(const Progress&) const
{
    throw std::logic_error("Triangular is not available yet.");
}

} // namespace mathmatrix
