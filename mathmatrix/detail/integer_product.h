// The product of two integer matrices in plain double arithmetic.
//
// When every entry of both operands is an integer and inner * max|a| * max|b| < 2^53, every
// term a(i, k) * b(k, j) and every partial sum of an entry is an integer of magnitude below
// 2^53. A double holds each of them exactly, and so does the extended format, so neither the
// extended steps nor any double arithmetic in any order ever rounds: both give the same
// values. Only the sign of a zero sum can differ, and the product replays zero entries anyway.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <vector>

namespace mathmatrix::detail {

// Whether the product a x b may take the integer path (a.Cols == b.Rows).
bool integerProductIsExact(const Matrix& a, const Matrix& b);

// The right operand packed into panels of eight columns, each panel row after row, so that the
// inner loop reads it in one stream; the columns beyond the last are zeros.
class IntegerProduct
{
public:
    explicit IntegerProduct(const Matrix& b);

    // Rows first .. last-1 of a x b into the all-zero rows of result.
    void computeRows(const Matrix& a, Matrix& result, std::int32_t first, std::int32_t last) const;

private:
    std::int32_t m_depth;
    std::int32_t m_width;
    std::vector<double> m_panels;
    bool m_vectorUnits;
};

} // namespace mathmatrix::detail
