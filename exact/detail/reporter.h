// Progress reports of the long operations: a sub-range of the caller's Progress, and a meter
// that reports after every so much work.
#pragma once

#include "exact/errors.h"
#include "exact/progress.h"

#include <algorithm>

namespace exact::detail {

class Reporter
{
public:
    explicit Reporter(const Progress& progress, double from = 0.0, double to = 1.0)
        : m_progress(&progress), m_from(from), m_to(to)
    {
    }

    // Throws Cancelled when the callback asks to stop.
    void report(double fraction) const
    {
        if (*m_progress &&
            !(*m_progress)(m_from + (m_to - m_from) * std::clamp(fraction, 0.0, 1.0))) {
            throw Cancelled();
        }
    }

    // The sub-range [from, to] of this one's range, for one phase of the work.
    Reporter part(double from, double to) const
    {
        return Reporter(*m_progress, m_from + (m_to - m_from) * from,
                        m_from + (m_to - m_from) * to);
    }

    // A Progress for an operation that runs as this range's phase of the work.
    Progress progress() const
    {
        if (!*m_progress) {
            return {};
        }
        const Progress* inner = m_progress;
        const double from = m_from;
        const double to = m_to;
        return [inner, from, to](double fraction) {
            return (*inner)(from + (to - from) * std::clamp(fraction, 0.0, 1.0));
        };
    }

private:
    const Progress* m_progress;
    double m_from;
    double m_to;
};

// Work is counted in units of about one word operation (a multiplication modulo a prime, a
// limb of an addition); a report after every kUnitsPerReport of them comes every few
// milliseconds on one core, so a Cancel takes effect long before a second has passed.
inline constexpr double kUnitsPerReport = 2.0e7;

// The units between two reports: kUnitsPerReport, or what a test sets to see many reports on
// small operands (0 restores the default). Process-wide.
double unitsPerReport();
void setUnitsPerReport(double units);

class Meter
{
public:
    Meter(const Reporter& reporter, double total)
        : m_reporter(reporter), m_total(std::max(total, 1.0))
    {
    }

    void add(double units)
    {
        m_done += units;
        m_sinceReport += units;
        if (m_sinceReport >= unitsPerReport()) {
            m_sinceReport = 0.0;
            m_reporter.report(m_done / m_total);
        }
    }

private:
    Reporter m_reporter;
    double m_total;
    double m_done = 0.0;
    double m_sinceReport = 0.0;
};

} // namespace exact::detail
