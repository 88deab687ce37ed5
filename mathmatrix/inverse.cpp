#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

std::unique_ptr<Matrix> Matrix::Inverse(const Progress&) const
{
    throw std::logic_error("Inverse is not available yet.");
}

} // namespace mathmatrix
