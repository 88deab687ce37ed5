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

// Decides when a loop reports: after every unitsPerReport() units of work counted with add(),
// it reports the fraction the caller gives.
class Meter
{
public:
    explicit Meter(const Reporter& reporter) : m_reporter(reporter) {}

    void add(double units, double fraction)
    {
        m_sinceReport += units;
        if (m_sinceReport >= unitsPerReport()) {
            m_sinceReport = 0.0;
            m_reporter.report(fraction);
        }
    }

private:
    Reporter m_reporter;
    double m_sinceReport = 0.0;
};

// Units of the arithmetic on numbers of the given sizes in limbs (words): schoolbook products
// and quadratic gcds, an upper bound for the sizes the library meets.
inline double productUnits(double limbsA, double limbsB)
{
    return 1.0 + (limbsA + 1.0) * (limbsB + 1.0);
}
inline double gcdUnits(double limbs)
{
    return 2.0 * (limbs + 1.0) * (limbs + 1.0);
}

} // namespace exact::detail
