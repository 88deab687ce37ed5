// Coarse progress reporting of the long operations.
#pragma once

#include "mathmatrix/progress.h"

namespace mathmatrix::detail {

// Maps the fractions of one stage of an operation onto the range [from, to] of the whole and
// calls the callback only when the whole has advanced by a hundredth since the last call, so
// that an operation reports about a hundred times at most. Throws Cancelled when the callback
// returns false. An empty Progress costs one test per report.
class ProgressScope
{
public:
    explicit ProgressScope(const Progress& progress, double from = 0.0, double to = 1.0)
        : m_progress(progress), m_from(from), m_to(to)
    {
    }

    void report(double fraction);
    // The stage [from, to] of this scope, as fractions of this scope.
    ProgressScope stage(double from, double to) const;

private:
    const Progress& m_progress;
    double m_from;
    double m_to;
    double m_lastReported = -1.0;
};

} // namespace mathmatrix::detail
