/*
 * Finishes work on an eliminated upper triangle: the signed diagonal product gives the
 * determinant, and solving from the bottom row up turns the right-hand rows into the solution in
 * place.
 */
#include "mathmatrix/detail/elimination.h"

namespace mathmatrix::detail {

double diagonalProduct(const double* const* rows, std::int32_t n)
{
    double d = rows[0][0];
    for (std::int32_t i = 1; i < n; ++i) {
        d = toDouble(Extended(rows[i][i]) * Extended(d));
        // Checked per partial product: 1e200, 1e200, 1e-200 throws at the second factor, though
        // the full product would fit.
        requireFinite(d);
    }
    return d;
}

double determinantAfterElimination(const EliminationOutcome& outcome, const double* const* rows,
                                   std::int32_t n)
{
    if (outcome.zeroColumn >= 0) {
        return 0.0;
    }
    const double d = diagonalProduct(rows, n);
    return outcome.exchanges % 2 == 0 ? d : -d;
}

void UnitColumnsRightSide::backSubstitute(const double* const* u, const ProgressReporter& reporter)
{
    const std::int32_t stride = ProgressReporter::stride(m_n);
    for (std::int32_t i = m_n - 1; i >= 0; --i) {
        if ((m_n - 1 - i) % stride == 0) {
            // Rows higher up take more terms, so progress is quadratic: with m_n = 4 and i = 1,
            // left is 0.5 and 0.75 is reported.
            const double left = double(i + 1) / m_n;
            reporter.report(1.0 - left * left);
        }
        double* xi = m_rows[i];
        const double* ui = u[i];
        for (std::int32_t j = m_n - 1; j > i; --j) {
            // x[j] is finite, so x[j] * 0.0 is a zero and subtracting it stores nothing.
            if (ui[j] == 0.0) {
                continue;
            }
            const Extended factor = ui[j];
            const double* xj = m_rows[j];
            for (std::int32_t k = m_first[j]; k <= m_last[j]; ++k) {
                xi[k] = toDouble(Extended(xi[k]) - Extended(xj[k]) * factor);
            }
            // Row i now has entries wherever row j had: spans 2..2 and 0..1 merge to 0..2.
            m_first[i] = std::min(m_first[i], m_first[j]);
            m_last[i] = std::max(m_last[i], m_last[j]);
        }
        const Extended divisor = ui[i];
        for (std::int32_t k = m_first[i]; k <= m_last[i]; ++k) {
            xi[k] = toDouble(Extended(xi[k]) / divisor);
        }
        // Must precede the rows above, whose zero-factor skip relies on finite x[j].
        requireFinite(xi + m_first[i], m_last[i] - m_first[i] + 1);
    }
}

} // namespace mathmatrix::detail
