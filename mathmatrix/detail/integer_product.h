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
#include <memory>

namespace mathmatrix::detail {

// The largest magnitude in rows first .. last-1 of m, or -1 when an entry there is no integer
// or not below 2^53.
double integerMagnitude(const Matrix& m, std::int32_t first, std::int32_t last);
// Whether inner * largestA * largestB < 2^53; false when a magnitude is -1.
bool integerBoundHolds(std::int32_t inner, double largestA, double largestB);
// Whether the product a x b may take the integer path (a.Cols == b.Rows).
bool integerProductIsExact(const Matrix& a, const Matrix& b);

// The right operand packed into panels of eight columns, each panel row after row, so that the
// inner loop reads it in one stream; the columns beyond the last are zeros.
class IntegerProduct
{
public:
    explicit IntegerProduct(const Matrix& b);

    std::int32_t panelCount() const { return m_panelCount; }
    // Packs panels first .. last-1; all of them before any computeRows.
    void packPanels(std::int32_t first, std::int32_t last);
    // Rows first .. last-1 of a x b, in the columns of panels firstPanel .. lastPanel-1, into
    // the all-zero rows of result.
    void computeRows(const Matrix& a, Matrix& result, std::int32_t first, std::int32_t last,
                     std::int32_t firstPanel, std::int32_t lastPanel) const;

private:
    const Matrix& m_right;
    std::int32_t m_depth;
    std::int32_t m_width;
    std::int32_t m_panelCount;
    std::unique_ptr<double[]> m_panels;
    bool m_vectorUnits;
};

} // namespace mathmatrix::detail
