#include "mathmatrix/transposed.h"

#include "mathmatrix/progress.h"

#include <algorithm>
#include <cstdint>

namespace mathmatrix {

std::unique_ptr<Matrix> transposed(const Matrix& a, const Progress& progress)
{
    auto t = std::make_unique<Matrix>(a.Cols, a.Rows, Matrix::Unfilled{});
    // Square tiles keep both the rows read and the rows written in cache.
    constexpr std::int32_t kTile = 64;
    for (std::int32_t i0 = 0; i0 < a.Rows; i0 += kTile) {
        const std::int32_t i1 = std::min(a.Rows, i0 + kTile);
        for (std::int32_t j0 = 0; j0 < a.Cols; j0 += kTile) {
            const std::int32_t j1 = std::min(a.Cols, j0 + kTile);
            for (std::int32_t i = i0; i < i1; ++i)
                for (std::int32_t j = j0; j < j1; ++j)
                    t->Entries[j][i] = a.Entries[i][j];
        }
        reportProgress(progress, static_cast<double>(i1) / a.Rows);
    }
    t->Eps = a.Eps;
    // det(Aᵀ) = det(A), but the cache is for the entries as written: computed anew when asked.
    t->DeterminantStale = 1;
    return t;
}

} // namespace mathmatrix
