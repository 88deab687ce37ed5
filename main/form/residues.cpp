/*
 * Tells rounding residues from small but real results by weighing a value against eps and against
 * the magnitudes around it. Matrix entries are zeroed in place, using row and column maxima; a
 * determinant is only judged, by comparing logarithms with the scale that logRowScale returns.
 */
#include "main/form/residues.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace workspace {

using mathmatrix::Matrix;

void removeResidues(Matrix& matrix, double eps)
{
    if (eps < 0.0) {
        eps = matrix.Eps;
    }
    const auto cols = static_cast<std::size_t>(matrix.Cols);
    // A full pass collects the maxima first, so zeroing one entry cannot change the scale its
    // neighbours are judged by.
    std::vector<double> rowMax(static_cast<std::size_t>(matrix.Rows), 0.0);
    std::vector<double> colMax(cols, 0.0);
    for (std::int32_t i = 0; i < matrix.Rows; ++i) {
        const double* const row = matrix.Entries[i];
        double largest = 0.0;
        for (std::size_t j = 0; j < cols; ++j) {
            const double magnitude = std::fabs(row[j]);
            largest = std::max(largest, magnitude);
            colMax[j] = std::max(colMax[j], magnitude);
        }
        rowMax[static_cast<std::size_t>(i)] = largest;
    }
    bool changed = false;
    for (std::int32_t i = 0; i < matrix.Rows; ++i) {
        double* const row = matrix.Entries[i];
        for (std::size_t j = 0; j < cols; ++j) {
            const double magnitude = std::fabs(row[j]);
            // Written as a negation so that a NaN entry, which fails every comparison, is left in
            // place.
            if (!(magnitude < eps)) {
                continue;
            }
            if (magnitude == 0.0) {
                row[j] = 0.0; // -0 shows as 0, as Remove less leaves it
                continue;
            }
            const double scale = std::max(rowMax[static_cast<std::size_t>(i)], colMax[j]);
            // From a scale of 1 on, eps * scale is at least eps: the product, which could
            // overflow, is not needed.
            if (scale >= 1.0 || magnitude < eps * scale) {
                row[j] = 0.0;
                changed = true;
            }
        }
    }
    if (changed) {
        matrix.DeterminantStale = 1;
    }
}

double logRowScale(const Matrix& operand)
{
    if (operand.Rows <= 0) {
        return -std::numeric_limits<double>::infinity();
    }
    double logScale = 0.0;
    for (std::int32_t i = 0; i < operand.Rows; ++i) {
        const double* const row = operand.Entries[i];
        double largest = 0.0;
        for (std::int32_t j = 0; j < operand.Cols; ++j) {
            largest = std::max(largest, std::fabs(row[j]));
        }
        // With this scale, isDeterminantResidue keeps any nonzero determinant, since no logarithm
        // lies below -infinity.
        if (largest == 0.0) {
            return -std::numeric_limits<double>::infinity();
        }
        logScale += std::log(largest);
    }
    return logScale;
}

bool isDeterminantResidue(double determinant, double eps, double logScale)
{
    const double magnitude = std::fabs(determinant);
    if (!(magnitude < eps)) {
        return false; // also every negative eps
    }
    if (magnitude == 0.0) {
        return true; // -0 shows as 0, as Remove less leaves it
    }
    // Both logarithms are finite or eps is infinite, as 0 < magnitude < eps here. Row maxima of
    // 1E-4 and 1E-4 with eps 1E-10 put the limit at 1E-18: 1E-17 stays, 1E-19 is a residue.
    return std::log(magnitude) < std::log(eps) + logScale;
}

} // namespace workspace
