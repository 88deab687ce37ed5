#include "mathmatrix/mathmatrix.h"

#include <stdexcept>

namespace mathmatrix {

double Matrix::Determinant(const Progress&) const
{
    throw std::logic_error("not built yet");
}

std::unique_ptr<Matrix> Matrix::Triangular(const Progress&) const
{
    throw std::logic_error("not built yet");
}

bool Matrix::IsUpperTriangular() const
{
    return false;
}

std::unique_ptr<Matrix> Matrix::StepForm(Matrix&, const Progress&) const
{
    throw std::logic_error("not built yet");
}

std::unique_ptr<Matrix> Matrix::Solve(const Matrix&, const Progress&) const
{
    throw std::logic_error("not built yet");
}

std::unique_ptr<Matrix> Matrix::Inverse(const Progress&) const
{
    throw std::logic_error("not built yet");
}

void Matrix::DecomposeLU(Matrix&, Matrix&, const Progress&) const
{
    throw std::logic_error("not built yet");
}

} // namespace mathmatrix
