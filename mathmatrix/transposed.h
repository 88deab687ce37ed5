// The transpose of a matrix of any shape, for the function catalogue (Tran transposes only
// square matrices in place of the editor).
#pragma once

#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <memory>

namespace mathmatrix {

// The Cols x Rows matrix T with T[j][i] = A[i][j], every entry copied unchanged (-0.0 stays,
// nothing is rounded). Reports progress by blocks of rows and throws Cancelled when it cancels.
std::unique_ptr<Matrix> transposed(const Matrix& a, const Progress& progress = {});

} // namespace mathmatrix
