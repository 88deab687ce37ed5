// The inverse by the elimination with partial pivoting, with the reason where there is none:
// InversePivoting refuses both alike, ConditionNumber reports a singular matrix as infinite.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <memory>

namespace mathmatrix::detail {

enum class Invertibility
{
    Invertible,
    ZeroPivot, // a column without a pivot: exactly singular
    Singular   // every pivot found, but singular to working precision (singularity.h)
};

struct PivotedInverse
{
    std::unique_ptr<Matrix> inverse; // null unless Invertible
    Invertibility verdict = Invertibility::Invertible;
};

// Throws FloatingPointError (overflow) and Cancelled as the elimination does.
PivotedInverse pivotedInverse(const Matrix& a, const Progress& progress);

} // namespace mathmatrix::detail
