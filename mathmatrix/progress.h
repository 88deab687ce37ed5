// Progress reports and cancellation of long operations.
#pragma once

#include "mathmatrix/errors.h"

#include <functional>

namespace mathmatrix {

// Called now and then by a long operation, only on the thread that called the operation, with
// the fraction of the work done (0..1). Returning false cancels: the operation throws
// Cancelled and leaves its operands as they were. An empty Progress is never called.
using Progress = std::function<bool(double fraction)>;

// The one way a long operation reports, in the library and above it: calls progress, unless it
// is empty, with fraction, and throws Cancelled when it answers false.
inline void reportProgress(const Progress& progress, double fraction)
{
    if (progress && !progress(fraction)) {
        throw Cancelled();
    }
}

// The sub-range [from, to] of progress, for one phase of a longer job: a report f of the phase
// reaches progress as from + (to - from) * f, and its answer (a cancel too) comes back.
// Empty when progress is. It refers to progress, which must outlive it: the second of two
// equal phases is progressPart(progress, 0.5, 1.0), and its 0.5 reports 0.75.
inline Progress progressPart(const Progress& progress, double from, double to)
{
    if (!progress) {
        return {};
    }
    return
        [&progress, from, to](double fraction) { return progress(from + (to - from) * fraction); };
}

} // namespace mathmatrix
