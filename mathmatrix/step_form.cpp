#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

std::unique_ptr<Matrix> Matrix::StepForm(Matrix&, const Progress&) const
{
    throw std::logic_error("StepForm is not available yet.");
}

std::unique_ptr<Matrix> Matrix::Solve(const Matrix&, const Progress&) const
{
    throw std::logic_error("Solve is not available yet.");
}

} // namespace mathmatrix
