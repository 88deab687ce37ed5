#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

void Matrix::DecomposeLU(Matrix&, Matrix&, const Progress&) const
{
    throw std::logic_error("DecomposeLU is not available yet.");
}

} // namespace mathmatrix
