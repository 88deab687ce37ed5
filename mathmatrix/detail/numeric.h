// Helpers shared by the algorithms: rounding, the store rule of SetCell, fault detection and
// progress reports.
#pragma once

#include "mathmatrix/errors.h"
#include "mathmatrix/mathmatrix.h"
#include "mathmatrix/progress.h"

#include <cmath>
#include <cstdint>

namespace mathmatrix::detail {

// One rounding to double of a value carried in Extended.
inline double toDouble(Extended x)
{
    return static_cast<double>(x);
}

// Every value that enters a matrix is finite, so a non-finite result of + - * always means an
// overflow somewhere before it.
inline void requireFinite(double x)
{
    if (!std::isfinite(x)) {
        throw FloatingPointError(FloatingPointError::Fault::Overflow);
    }
}

inline void requireFinite(const double* values, std::int32_t count)
{
    for (std::int32_t j = 0; j < count; ++j) {
        requireFinite(values[j]);
    }
}

// SetCell writes only when the new value compares unequal to the stored one, so a computed
// -0.0 never replaces +0.0 (nor +0.0 a -0.0). Returns whether it wrote.
inline bool storeIfChanged(double& slot, double value)
{
    if (value != slot) {
        slot = value;
        return true;
    }
    return false;
}

// A value written by SetCell into a freshly built (all +0.0) matrix: a computed zero of either
// sign leaves the +0.0 in place.
inline double freshStore(double value)
{
    return value == 0.0 ? 0.0 : value;
}

// Calls the caller's progress callback with fractions mapped into [from, to]; throws Cancelled
// when it asks to stop. An empty callback costs one test.
class ProgressReporter
{
public:
    explicit ProgressReporter(const Progress& progress, double from = 0.0, double to = 1.0)
        : m_progress(progress), m_from(from), m_to(to)
    {
    }

    void report(double fraction) const
    {
        if (m_progress) {
            reportProgress(m_progress, m_from + (m_to - m_from) * fraction);
        }
    }

    // A callback that reports the sub-range [from, to] of this one, for an operation that runs
    // another one as part of its work.
    Progress part(double from, double to) const
    {
        if (!m_progress) {
            return {};
        }
        const double a = m_from + (m_to - m_from) * from;
        const double b = m_from + (m_to - m_from) * to;
        const Progress& inner = m_progress;
        return [&inner, a, b](double fraction) { return inner(a + (b - a) * fraction); };
    }

    // How many outer steps of count to let pass between two reports (about 32 reports), so that
    // an operation made of up to three phases reports at most about 100 times.
    static std::int32_t stride(std::int32_t count) { return count / 32 + 1; }

private:
    const Progress& m_progress;
    double m_from;
    double m_to;
};

} // namespace mathmatrix::detail
