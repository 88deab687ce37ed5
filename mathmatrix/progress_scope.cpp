/*
 * Maps a stage's own 0..1 progress onto its share of the whole operation, drops reports less than
 * a hundredth apart and turns the callback's false into a Cancelled exception.
 */
#include "mathmatrix/detail/progress_scope.h"

#include "mathmatrix/errors.h"

#include <algorithm>

namespace mathmatrix::detail {

namespace {
constexpr double kReportStep = 0.01;
}

void ProgressScope::report(double fraction)
{
    if (!m_progress) {
        return;
    }
    const double whole = m_from + (m_to - m_from) * std::clamp(fraction, 0.0, 1.0);
    if (m_lastReported >= 0.0 && whole - m_lastReported < kReportStep) {
        return;
    }
    m_lastReported = whole;
    if (!m_progress(whole)) {
        throw Cancelled();
    }
}

// Stage 0.5..1 of a scope covering 0..0.5 covers 0.25..0.5.
ProgressScope ProgressScope::stage(double from, double to) const
{
    const double span = m_to - m_from;
    return ProgressScope(m_progress, m_from + span * from, m_from + span * to);
}

} // namespace mathmatrix::detail
